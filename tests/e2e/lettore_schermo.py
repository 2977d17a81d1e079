# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the running game from the desktop's accessibility tree (AT-SPI), as a
screen reader does, and checks what a blind pupil would hear.

    lettore_schermo.py controlli            the main window's controls
    lettore_schermo.py casella              the name box's field
    lettore_schermo.py frase [PRECEDENTE]   prints the phrase on show, once it
                                            differs from PRECEDENTE
    lettore_schermo.py avanzamento N        waits until N characters are typed
    lettore_schermo.py pannelli             the exercise's status panels
    lettore_schermo.py resoconto NOME       waits for the report naming NOME
    lettore_schermo.py ascolta FILE         writes every change the program
                                            announces to FILE, until killed
    lettore_schermo.py annunci FILE         checks FILE holds the changes a
                                            screen reader must be told

Each command waits up to 20 seconds for what it looks for, prints what it
read and exits 0, or says what is missing and exits 1."""

import sys
import time

import pyatspi

ATTESA = 20.0


def programma():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "tastiella":
            return app
    return None


def nodi(radice, profondita=0):
    """Every node under radice, depth first (the tree is small)."""
    if radice is None or profondita > 40:
        return
    yield radice
    for i in range(radice.childCount):
        yield from nodi(radice.getChildAtIndex(i), profondita + 1)


def visibile(nodo):
    stati = nodo.getState()
    return stati.contains(pyatspi.STATE_SHOWING) and stati.contains(pyatspi.STATE_VISIBLE)


def testo(nodo):
    try:
        t = nodo.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return None


def valore(nodo):
    try:
        return nodo.queryValue().currentValue
    except NotImplementedError:
        return None


def descrivi(nodo):
    return "%s %r (%r)" % (nodo.getRoleName(), nodo.name, nodo.description)


def aspetta(cerca, cosa):
    """Calls cerca(app) until it returns something, or fails after ATTESA."""
    fine = time.monotonic() + ATTESA
    while time.monotonic() < fine:
        app = programma()
        if app is not None:
            try:
                trovato = cerca(app)
            except Exception:  # a node went away while being read: read again
                trovato = None
            if trovato is not None:
                return trovato
        time.sleep(0.2)
    app = programma()
    letto = [descrivi(n) for n in nodi(app) if n.name or n.description] if app else []
    sys.exit("FAILED: %s not heard; the tree holds:\n  %s" % (cosa, "\n  ".join(letto)))


def trova(app, ruolo, nome=None, condizione=lambda n: True):
    for n in nodi(app):
        if n.getRole() == ruolo and (nome is None or n.name == nome) and visibile(n) and condizione(n):
            return n
    return None


def controlli():
    attesi = [
        (pyatspi.ROLE_PUSH_BUTTON, "START: inizia l'esercizio"),
        (pyatspi.ROLE_COMBO_BOX, "Livello 1"),
        (pyatspi.ROLE_TEXT, "Alunno"),
        (pyatspi.ROLE_DIAL, "Volume"),
        (None, "Suono spento"),
        (None, "Istruzioni"),
    ]
    for ruolo, nome in attesi:
        def cerca(app, ruolo=ruolo, nome=nome):
            for n in nodi(app):
                if n.name == nome and (ruolo is None or n.getRole() == ruolo) and visibile(n):
                    return n
            return None
        n = aspetta(cerca, nome)
        if not n.description:
            sys.exit("FAILED: %s has no description" % descrivi(n))
        print(descrivi(n))
    istruzioni = aspetta(lambda app: next((n for n in nodi(app) if n.name == "Istruzioni"), None),
                         "the instructions")
    if "Digita le parole che cadono nel minor tempo possibile!" not in istruzioni.description:
        sys.exit("FAILED: the instructions read %r" % istruzioni.description)
    menu = aspetta(lambda app: trova(app, pyatspi.ROLE_MENU_BAR), "the menu bar")
    voci = [menu.getChildAtIndex(i).name for i in range(menu.childCount)]
    if voci != ["File", "Modifica", "?"]:
        sys.exit("FAILED: the menu bar reads %r" % voci)
    print("menu bar: %r" % voci)


def casella():
    n = aspetta(lambda app: trova(app, pyatspi.ROLE_TEXT, "Inserimento nome alunno"),
                "the name box's field")
    if n.description != "Inserisci prima il Cognome e poi il Nome":
        sys.exit("FAILED: the name field's description is %r" % n.description)
    print(descrivi(n))


def area_frase(app):
    return trova(app, pyatspi.ROLE_LABEL, "Frase da scrivere")


def frase(precedente=""):
    def cerca(app):
        n = area_frase(app)
        t = testo(n) if n is not None else None
        return t if t and t != precedente and valore(n) == 0 else None
    print(aspetta(cerca, "a new phrase"))


def avanzamento(quanti):
    def cerca(app):
        n = area_frase(app)
        return n if n is not None and valore(n) == quanti else None
    n = aspetta(cerca, "%d characters typed" % quanti)
    cursore = n.queryText().caretOffset
    if cursore != quanti:
        sys.exit("FAILED: the caret stands at %d, not %d" % (cursore, quanti))
    print(descrivi(n))


def pannelli():
    barra = aspetta(lambda app: trova(app, pyatspi.ROLE_STATUS_BAR), "the status bar")
    letti = [barra.getChildAtIndex(i) for i in range(barra.childCount)]
    nomi = [p.name for p in letti]
    descrizioni = [p.description for p in letti]
    if descrizioni != ["Data", "Ora", "Tempo dell'esercizio", "Errori", "Battute", "Livello",
                       "Frase"]:
        sys.exit("FAILED: the panels are described as %r" % descrizioni)
    if not nomi[5].startswith("Liv.:") or not all(nomi):
        sys.exit("FAILED: the panels read %r" % nomi)
    print("status panels: %r" % nomi)


def resoconto(nome):
    def cerca(app):
        return next((n for n in nodi(app)
                     if n.name == "Risultati dell'esercizio" and visibile(n)), None)
    n = aspetta(cerca, "the report")
    righe = n.description.split("\n")
    if not righe or righe[0] != "Alunno %s,   l'esercizio è finito !" % nome:
        sys.exit("FAILED: the report reads %r" % n.description)
    print(n.description)


EVENTI = ["object:property-change:accessible-name",
          "object:property-change:accessible-description",
          "object:property-change:accessible-value", "object:value-changed", "object:text-changed", "object:text-caret-moved"]


def ascolta(file):
    """A screen reader learns of changes from events, not by reading again."""
    uscita = open(file, "w", buffering=1, encoding="utf-8")

    def annota(evento):
        try:
            sorgente = evento.source
            nome = sorgente.name if sorgente is not None else ""
            ruolo = sorgente.getRoleName() if sorgente is not None else ""
        except Exception:
            nome, ruolo = "", ""
        uscita.write("%s\t%s\t%s\n" % (evento.type, ruolo, nome))

    for tipo in EVENTI:
        pyatspi.Registry.registerEventListener(annota, tipo)
    uscita.write("ready\n")
    pyatspi.Registry.start()


def annunci(file):
    righe = [r.rstrip("\n").split("\t") for r in open(file, encoding="utf-8") if "\t" in r]
    attesi = [
        ("the phrase's progress", lambda t, r, n: (
            t.startswith("object:value-changed")
            or t.startswith("object:property-change:accessible-value"))
         and n == "Frase da scrivere"),
        ("the phrase's caret", lambda t, r, n: t.startswith("object:text-caret-moved")
         and n == "Frase da scrivere"),
        ("a status panel's new text", lambda t, r, n: t.startswith(
            "object:property-change:accessible-name") and n.startswith("batt.:")),
        ("the report", lambda t, r, n: t.startswith(
            "object:property-change:accessible-description") and n == "Risultati dell'esercizio"),
    ]
    for cosa, condizione in attesi:
        if not any(condizione(*r) for r in righe if len(r) == 3):
            sys.exit("FAILED: no event told %s; heard:\n  %s"
                     % (cosa, "\n  ".join(sorted(set("\t".join(r) for r in righe if len(r) == 3)))))
        print("told: %s" % cosa)


def main(argomenti):
    comando = argomenti[0] if argomenti else ""
    if comando == "controlli":
        controlli()
    elif comando == "casella":
        casella()
    elif comando == "frase":
        frase(argomenti[1] if len(argomenti) > 1 else "")
    elif comando == "avanzamento":
        avanzamento(int(argomenti[1]))
    elif comando == "pannelli":
        pannelli()
    elif comando == "resoconto":
        resoconto(argomenti[1])
    elif comando == "ascolta":
        ascolta(argomenti[1])
    elif comando == "annunci":
        annunci(argomenti[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
