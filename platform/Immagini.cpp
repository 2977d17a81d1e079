// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Immagini.h"

#include <QImageReader>

#include <map>
#include <tuple>

namespace tastiella {

QPixmap ImmaginePronta(const QString& nome, QSize dimensione, qreal densita)
{
    using Chiave = std::tuple<QString, int, int, qreal>;
    static std::map<Chiave, QPixmap> tenute;
    const Chiave chiave{nome, dimensione.width(), dimensione.height(), densita};
    if (const auto it = tenute.find(chiave); it != tenute.end())
        return it->second;

    QPixmap pm;
    const QString pronta = QStringLiteral(":/immagini/pronte/%1-%2x%3.png")
                               .arg(nome)
                               .arg(dimensione.width())
                               .arg(dimensione.height());
    if (densita == 1) {
        // Read as the PNG it is: left to guess, the reader would load every
        // image plugin installed to ask each whether it knows the file. A
        // size with no picture made for it reads nothing.
        QImageReader lettore(pronta, "png");
        lettore.setAutoDetectImageFormat(false);
        pm = QPixmap::fromImage(lettore.read());
    }
    if (pm.isNull()) {
        // Drawn from the SVG at this size, through Qt's SVG image plugin:
        // the SVG library is loaded only on a screen that needs it, never
        // on the way to the first window of an ordinary one.
        QImageReader svg(QStringLiteral(":/immagini/%1.svg").arg(nome), "svg");
        svg.setAutoDetectImageFormat(false);
        svg.setScaledSize(dimensione * densita);
        pm = QPixmap::fromImage(svg.read());
        if (pm.isNull())
            return {};
    }
    pm.setDevicePixelRatio(densita);
    tenute.emplace(chiave, pm);
    return pm;
}

QIcon IconaProgramma()
{
    QIcon icona;
    for (int lato : {16, 24, 32, 48, 64})
        icona.addPixmap(ImmaginePronta(QStringLiteral("icona"), QSize(lato, lato)));
    return icona;
}

} // namespace tastiella
