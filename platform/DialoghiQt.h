// SPDX-License-Identifier: GPL-3.0-or-later
// Modal dialogs over Qt: the name prompt over QInputDialog and the OK-only
// message box over QMessageBox, both titled Tastiella unless told otherwise.
#pragma once

#include "common/Servizi.h"

#include <functional>

class QWidget;

namespace tastiella {

class DialoghiQt : public Dialoghi {
public:
    // The window the dialogs belong to, asked each time (none before the
    // main window exists); by default the active window.
    explicit DialoghiQt(std::function<QWidget*()> proprietario = {});

    std::optional<std::string> InputBox(const std::string& prompt, const std::string& titolo,
                                        const std::string& proposta) override;
    void MsgBox(const std::string& testo) override;

    static constexpr const char* kTitolo = "Tastiella";

private:
    QWidget* proprietario() const;
    std::function<QWidget*()> proprietario_;
};

} // namespace tastiella
