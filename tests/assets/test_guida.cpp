// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's guide built into the register: it opens from the built-in
// resources, holds the parts a school needs over a year, and every picture
// it names is there (a wrong path would show as an empty box).
#include "registro/qt/Guida.h"

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace tastiella {
namespace {

TEST(Guida, OpensWithEveryPartAndEveryPicture)
{
    QWidget registro;
    QTextBrowser* guida = MostraGuida(&registro);
    ASSERT_NE(guida, nullptr);
    const QString testo = guida->document()->toPlainText();
    for (const char* parte : {"Preparare il laboratorio", "tastiella-prepara-classe",
                              "Un nuovo anno scolastico", "Registro-unioni.txt",
                              "Spostare un alunno", "Copie di sicurezza", "risultati non salvati"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(parte))) << parte;

    QStringList immagini;
    for (QTextBlock b = guida->document()->begin(); b.isValid(); b = b.next())
        for (auto f = b.begin(); !f.atEnd(); ++f)
            if (f.fragment().charFormat().isImageFormat())
                immagini << f.fragment().charFormat().toImageFormat().name();
    EXPECT_EQ(immagini.size(), 3) << immagini.join(u' ').toStdString();
    for (const QString& nome : immagini) {
        const QVariant risorsa =
            guida->document()->resource(QTextDocument::ImageResource, QUrl(nome));
        const QImage immagine = risorsa.value<QImage>();
        EXPECT_FALSE(immagine.isNull() && risorsa.value<QPixmap>().isNull()) << nome.toStdString();
    }
}

// F1's guide is the register's own: its tabs, the reasons to follow a
// pupil, the drops, in the register's language.
TEST(Guida, TheRegistersOwnGuideTellsItsTabsAndReasons)
{
    struct Caso {
        QLocale lingua;
        std::vector<const char*> parti;
    };
    for (const Caso& c :
         {Caso{QLocale(QLocale::Italian),
               {"Da seguire", "Per livello", "Lettere", "DatiTasti.csv", "Consegne", "lezioni",
                "Registro-unioni.txt"}},
          Caso{QLocale(QLocale::English),
               {"Needs attention", "By level", "Letters", "DatiTasti.csv", "Drops", "lessons"}}}) {
        QLocale::setDefault(c.lingua);
        QWidget registro;
        QTextBrowser* guida = MostraGuida(&registro, IndirizzoGuidaRegistro());
        ASSERT_NE(guida, nullptr);
        const QString testo = guida->document()->toPlainText();
        for (const char* parte : c.parti)
            EXPECT_TRUE(testo.contains(QString::fromUtf8(parte))) << parte;
        // Not the teacher's guide, which opens at installing the game.
        EXPECT_FALSE(testo.contains(QStringLiteral("make pacchetto")));
    }
    QLocale::setDefault(QLocale::c());
}

TEST(Guida, ASecondCallBringsBackTheSameWindow)
{
    QWidget registro;
    QTextBrowser* prima = MostraGuida(&registro);
    EXPECT_EQ(MostraGuida(&registro), prima);
}

} // namespace
} // namespace tastiella

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
