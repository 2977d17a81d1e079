// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Accessibilita.h"

#include "platform/AreaTesto.h"
#include "platform/BarraStato.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>
#include <QWindow>

#include <vector>

namespace tastiella {
namespace {

// This file's texts, marked for Qt's translation tools; the game installs
// no translation of its own, so they show as written.
class Testi {
    // Gives Testi a static tr() whose context is "Accessibilita". It is the class's only member.
    Q_DECLARE_TR_FUNCTIONS(Accessibilita)
};

} // namespace

namespace {

// The picture area where the phrase falls. Its name says what it is; its
// text is the phrase with the caret after the typed part; its value counts
// the typed characters out of the phrase's; its description says the same
// in words.
class AreaTestoAccessibile : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleValueInterface {
public:
    explicit AreaTestoAccessibile(AreaTesto* area)
        : QAccessibleWidget(area, QAccessible::StaticText)
    {
    }

    // Assistive tools asking for the text or value view get this same object. Any other interface
    // type is answered by the widget base.
    void* interface_cast(QAccessible::InterfaceType tipo) override
    {
        if (tipo == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (tipo == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(tipo);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Value:
            // The Value text is the whole phrase, the same string that text(int, int) and
            // characterCount work on.
            return area()->frase();
        case QAccessible::Description:
            if (area()->frase().isEmpty())
                return Testi::tr("Nessuna frase in gioco");
            // For example, 5 characters typed of a 12-character phrase gives "Scritti 5 caratteri
            // su 12".
            return Testi::tr("Scritti %1 caratteri su %2")
                .arg(area()->fatte())
                .arg(area()->frase().size());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The state is always reported read-only, whatever the widget's own state says.
        s.readOnly = true;
        return s;
    }

    // The window that may show its picture is no part of what it says.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // Text: the phrase, the caret after what is typed, nothing selectable.
    void selection(int, int* inizio, int* fine) const override { *inizio = *fine = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    // The caret sits right after the typed part, so its offset equals the typed count that
    // currentValue also reports.
    int cursorPosition() const override { return area()->fatte(); }
    void setCursorPosition(int) override {}
    QString text(int inizio, int fine) const override
    {
        // mid takes fine - inizio characters from inizio. For example, (2, 5) gives characters 2,
        // 3 and 4.
        return area()->frase().mid(inizio, fine - inizio);
    }
    int characterCount() const override { return static_cast<int>(area()->frase().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // Reports one attribute run covering the whole phrase, with no attributes in it.
    QString attributes(int, int* inizio, int* fine) const override
    {
        *inizio = 0;
        *fine = characterCount();
        return {};
    }

    // Value: characters typed out of the phrase's.
    QVariant currentValue() const override { return area()->fatte(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return characterCount(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    // The cast holds because fabbrica builds this interface only after qobject_cast confirmed an
    // AreaTesto.
    AreaTesto* area() const { return static_cast<AreaTesto*>(widget()); }
};

// One panel of a status bar: its text is its name.
class PannelloAccessibile : public QAccessibleInterface {
public:
    // pannello_ is 1-based, as BarraStato's Count, testoMostrato and rettangoloPannello use it.
    // BarraAccessibile passes indice + 1.
    PannelloAccessibile(BarraStato* barra, int pannello) : barra_(barra), pannello_(pannello) {}

    // The QPointer turns null once the bar is destroyed. From then on this check fails and every
    // query below returns empty.
    bool isValid() const override { return barra_ && pannello_ <= barra_->Count(); }
    // The panel has no QObject of its own. It lives only through the Id it was registered under.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return barra_ ? barra_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return barra_ ? QAccessible::queryAccessibleInterface(barra_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!barra_)
            return {};
        if (t == QAccessible::Name)
            return barra_->testoMostrato(pannello_).trimmed();
        if (t == QAccessible::Description)
            return barra_->descrizione(pannello_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!barra_)
            return {};
        const QRect r = barra_->rettangoloPannello(pannello_);
        // rettangoloPannello is in bar coordinates, so the top-left corner is mapped to screen
        // coordinates and the size is kept.
        return {barra_->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        // The panel is invisible whenever its bar is gone or hidden.
        s.invisible = !barra_ || !barra_->isVisible();
        return s;
    }

private:
    QPointer<BarraStato> barra_;
    int pannello_;
};

// A status bar whose children are its panels.
class BarraAccessibile : public QAccessibleWidget {
public:
    explicit BarraAccessibile(BarraStato* barra)
        : QAccessibleWidget(barra, QAccessible::StatusBar, Testi::tr("Barra di stato"))
    {
    }
    ~BarraAccessibile() override
    {
        // Deletes each panel interface this bar registered. Slots still holding 0 were never
        // built.
        for (QAccessible::Id id : figli_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return barra()->Count(); }
    QAccessibleInterface* child(int indice) const override
    {
        if (indice < 0 || indice >= childCount())
            return nullptr;
        // The id cache grows when the bar has gained panels since the last call. It is mutable
        // because child() is const.
        if (figli_.size() < static_cast<std::size_t>(childCount()))
            figli_.resize(static_cast<std::size_t>(childCount()), 0);
        QAccessible::Id& id = figli_[static_cast<std::size_t>(indice)];
        // Panels are built on first request and registered once, so repeated queries for an index
        // return the same interface.
        if (!id)
            id = QAccessible::registerAccessibleInterface(
                new PannelloAccessibile(barra(), indice + 1));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* figlio) const override
    {
        for (std::size_t i = 0; i < figli_.size(); ++i)
            if (figli_[i] && QAccessible::accessibleInterface(figli_[i]) == figlio)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Qt gives screen coordinates; they are mapped into the bar before being tested against
        // each panel.
        const QPoint punto = barra()->mapFromGlobal(QPoint(x, y));
        // Panels are scanned from 1 to Count, and the first rectangle containing the point wins.
        for (int p = 1; p <= barra()->Count(); ++p)
            if (barra()->rettangoloPannello(p).contains(punto))
                return child(p - 1);
        return nullptr;
    }

private:
    BarraStato* barra() const { return static_cast<BarraStato*>(widget()); }
    mutable std::vector<QAccessible::Id> figli_;
};

QAccessibleInterface* fabbrica(const QString& classe, QObject* oggetto)
{
    // Qt passes the class name with its namespace. qobject_cast confirms the type before the
    // widget is wrapped.
    if (classe == QLatin1String("tastiella::AreaTesto"))
        if (auto* area = qobject_cast<AreaTesto*>(oggetto))
            return new AreaTestoAccessibile(area);
    if (classe == QLatin1String("tastiella::BarraStato"))
        if (auto* barra = qobject_cast<BarraStato*>(oggetto))
            return new BarraAccessibile(barra);
    // Returning nullptr leaves the object to Qt's other factories and default interfaces.
    return nullptr;
}

} // namespace

void InstallaAccessibilita()
{
    // A function-local static is initialized only once, so the factory is installed on the first
    // call only.
    static const bool installata = [] {
        QAccessible::installFactory(fabbrica);
        return true;
    }();
    (void)installata;
}

} // namespace tastiella
