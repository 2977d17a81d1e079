// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/Guida.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tastiella {
namespace {

// This file's texts for the translator.
class Testi {
    Q_DECLARE_TR_FUNCTIONS(Guida)
};

} // namespace

QUrl IndirizzoGuida()
{
    return QUrl(QStringLiteral("qrc:/guida/LEGGIMI.md"));
}

QTextBrowser* MostraGuida(QWidget* registro, const QUrl& guida)
{
    constexpr const char* kNome = "tastiella-guida";
    auto* finestra = registro->findChild<QDialog*>(QString::fromLatin1(kNome));
    if (!finestra) {
        // Not modal: the teacher reads it while working in the register.
        finestra = new QDialog(registro);
        finestra->setObjectName(QString::fromLatin1(kNome));
        finestra->setWindowTitle(Testi::tr("Guida del Registro di Tastiella"));
        auto* testo = new QTextBrowser(finestra);
        testo->setAccessibleName(Testi::tr("Guida"));
        testo->setOpenExternalLinks(true);
        // The screenshots are named relative to the guide itself.
        testo->setSource(guida, QTextDocument::MarkdownResource);
        auto* disposizione = new QVBoxLayout(finestra);
        disposizione->setContentsMargins(0, 0, 0, 0);
        disposizione->addWidget(testo);
        finestra->resize(820, 700);
    }
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
    return finestra->findChild<QTextBrowser*>();
}

} // namespace tastiella
