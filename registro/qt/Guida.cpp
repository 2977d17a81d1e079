// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/Guida.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLocale>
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

QUrl IndirizzoGuidaRegistro()
{
    // The register speaks English exactly where its locale is English.
    return QUrl(QLocale().language() == QLocale::English
                    ? QStringLiteral("qrc:/guida/doc/registro/guida.en.md")
                    : QStringLiteral("qrc:/guida/doc/registro/guida.md"));
}

QTextBrowser* MostraGuida(QWidget* registro, const QUrl& guida)
{
    // One window per guide.
    const QString kNome = QStringLiteral("tastiella-guida-") + guida.fileName();
    auto* finestra = registro->findChild<QDialog*>(kNome);
    if (!finestra) {
        // Not modal: the teacher reads it while working in the register.
        finestra = new QDialog(registro);
        finestra->setObjectName(kNome);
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
