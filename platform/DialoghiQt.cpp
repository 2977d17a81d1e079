// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DialoghiQt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace tastiella {
namespace {

// This file's texts, marked for Qt's translation tools; the game installs
// no translation of its own, so they show as written.
class Testi {
    Q_DECLARE_TR_FUNCTIONS(DialoghiQt)
};

} // namespace

DialoghiQt::DialoghiQt(std::function<QWidget*()> proprietario)
    : proprietario_(std::move(proprietario))
{
}

QWidget* DialoghiQt::proprietario() const
{
    return proprietario_ ? proprietario_() : QApplication::activeWindow();
}

std::optional<std::string> DialoghiQt::InputBox(const std::string& prompt,
                                                const std::string& titolo,
                                                const std::string& proposta)
{
    QInputDialog box(proprietario());
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(QString::fromStdString(titolo.empty() ? std::string(kTitolo) : titolo));
    box.setLabelText(QString::fromStdString(prompt));
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(QString::fromStdString(proposta));
    // A screen reader names the field after the box and reads the prompt
    // with it.
    if (auto* campo = box.findChild<QLineEdit*>()) {
        campo->setAccessibleName(box.windowTitle());
        campo->setAccessibleDescription(QString::fromStdString(prompt));
    }
    // The pupil reads Italian only, whatever the desktop's language.
    box.setOkButtonText(Testi::tr("OK"));
    box.setCancelButtonText(Testi::tr("Annulla"));
    const bool accettata = box.exec() == QDialog::Accepted;
    // The keyboard goes back to the window that asked, with or without a
    // window manager to hand it over.
    if (QWidget* finestra = box.parentWidget())
        finestra->window()->activateWindow();
    if (!accettata)
        return std::nullopt;
    return box.textValue().toStdString();
}

void DialoghiQt::MsgBox(const std::string& testo)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kTitolo), QString::fromStdString(testo),
                    QMessageBox::Ok, proprietario());
    box.setObjectName(QStringLiteral("MsgBox"));
    box.exec();
    if (QWidget* finestra = box.parentWidget())
        finestra->window()->activateWindow();
}

} // namespace tastiella
