#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes DatiLett.csv beside it: a class of a school year as the game writes
# it, with the pupils the register must point out. Run again after a change;
# the tests' figures follow from these rules.
import datetime
import os

INIZIO = datetime.date(2025, 9, 15)


def riga(nome, livello, battute, errori, frasi, quando):
    return "%s; Tastiella Liv%d;%d;%d;%s;%d\r\n" % (
        nome, livello, battute, errori, quando.strftime("%m-%d-%Y %H:%M:%S"), frasi)


def esercizi(n, ogni=2.4):
    """Exercise i on day INIZIO + i * ogni."""
    return [INIZIO + datetime.timedelta(days=int(i * ogni)) for i in range(n)]


def regolare(nome, alunno, n=66, per_livello=13, errori=None):
    righe = []
    for i, giorno in enumerate(esercizi(n)):
        livello = min(1 + i // per_livello, 5)
        battute = 25 + 3 * alunno + 2 * (i % per_livello) + 2 * livello + (i * 5 % 4)
        sbagli = errori(i) if errori else 1 + (i * 7 + alunno) % 4
        ora = datetime.datetime.combine(giorno, datetime.time(9, 5 * alunno, 0))
        righe.append((ora, riga(nome, livello, battute, sbagli, 4, ora)))
    return righe


righe = []
for k, nome in enumerate(["Rossi Mario", "Bianchi Luca", "Verdi Anna", "Neri Carla",
                          "Gallo Pietro"]):
    righe += regolare(nome, k)
# Not seen since the end of January.
righe += [r for r in regolare("Conti Aldo", 5) if r[0].date() <= datetime.date(2026, 1, 30)]
# Twenty exercises in a row at level 2 while the class went on to level 5.
for i, giorno in enumerate(esercizi(30, 5.3)):
    ora = datetime.datetime.combine(giorno, datetime.time(10, 0, 0))
    righe.append((ora, riga("Ferri Franco", 1 if i < 10 else 2, 20 + i % 5, 3, 4, ora)))
# Mashing the keys once: 304 B/m with 1675 errors.
masher = regolare("Marino Pino", 6)
ora = datetime.datetime(2026, 2, 12, 11, 30, 0)
masher.append((ora, riga("Marino Pino", 5, 304, 1675, 4, ora)))
righe += masher
# Far more errors than the class at every level.
righe += regolare("Greco Elena", 7, errori=lambda i: 14 + i % 3)
# Rising at level 4, then just moved up to 5: slower there, and rightly so.
sara = []
for i, giorno in enumerate(esercizi(66)):
    livello = 1 + i // 13 if i < 39 else (4 if i < 63 else 5)
    battute = 30 + (i - 39) if livello == 4 else (28 if livello == 5 else 25 + i % 13)
    ora = datetime.datetime.combine(giorno, datetime.time(9, 45, 0))
    sara.append((ora, riga("Ricci Sara", livello, battute, 3, 4, ora)))
righe += sara
# Spellings a teacher would merge.
for giorno, nome in [(datetime.date(2026, 2, 16), "Luca Bianchi"),
                     (datetime.date(2026, 2, 17), "Luca Bianchi"),
                     (datetime.date(2026, 2, 17), "Verdi Ana"),
                     (datetime.date(2026, 2, 18), "Neri Carl")]:
    ora = datetime.datetime.combine(giorno, datetime.time(12, 0, 0))
    righe.append((ora, riga(nome, 5, 50, 3, 4, ora)))

righe.sort(key=lambda r: r[0])
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "DatiLett.csv"), "w",
          newline="", encoding="cp1252") as f:
    f.write("Nome alunno;Esercizio;Punti-B/m;Errori;Data;Avanzamento\r\n")
    for _, r in righe:
        f.write(r)
