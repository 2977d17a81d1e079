// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's targets, level by level, for the whole class or one pupil,
// and the minutes of practice a week. An empty field keeps what the
// register proposes (or, for a pupil, what the class has), shown greyed in
// it. Only the figures the teacher changed are written, to the file as it
// is then: another teacher's changes made meanwhile stay.
#pragma once

#include "registro/Registro.h"

#include <QDialog>

#include <map>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tastiella {

class DialogoObiettivi : public QDialog {
    Q_OBJECT
public:
    // `alunni`: (folded name, name shown) of the pupils to choose from;
    // `chiave`: the one to show first, empty for the class.
    DialogoObiettivi(Registro& registro, const FiltroRegistro& filtro,
                     std::vector<std::pair<std::string, std::string>> alunni,
                     const std::string& chiave, QWidget* genitore = nullptr);

    // The fields, for tests and screen readers: per level, B/m and errors.
    QComboBox* per() const { return per_; }
    QLineEdit* battute(int livello) const;
    QLineEdit* errori(int livello) const;
    QLineEdit* minuti() const { return minuti_; }

    // Writes what changed; false (with the reason shown) when it could not.
    bool salva();
    void accept() override;

private:
    struct Scelte {
        std::map<int, ObiettivoImpostato> livelli;
        std::optional<int> minuti;
    };
    void mostra(const std::string& chiave);
    Scelte letteNeiCampi() const;
    void tieni();
    std::string nomeDi(const std::string& chiave) const;

    Registro& registro_;
    FiltroRegistro filtro_;
    std::vector<std::pair<std::string, std::string>> alunni_;
    std::string chiave_; // shown now
    // As each scope was when shown first, and as the teacher left it.
    std::map<std::string, Scelte> iniziali_, scelte_;

    QComboBox* per_ = nullptr;
    QLabel* spiegazione_ = nullptr;
    std::vector<int> livelli_;
    std::map<int, std::pair<QLineEdit*, QLineEdit*>> campi_;
    QLineEdit* minuti_ = nullptr;
};

} // namespace tastiella
