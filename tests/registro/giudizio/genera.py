#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes DatiLett.csv beside it: a class that plays on Mondays, Wednesdays
# and Fridays from 15 September to 19 December, three exercises a lesson,
# a level every four lessons; then 20 days of holiday, and the first row
# back (9 January, one pupil). Among the classmates, the pupils a teacher
# must be shown, and one who must not be. Run again after a change; the
# tests' figures follow from these rules.
import datetime
import os

INIZIO = datetime.date(2025, 9, 15)
FINE = datetime.date(2025, 12, 19)
RITORNO = datetime.date(2026, 1, 9)


def lezioni():
    giorno, out = INIZIO, []
    while giorno <= FINE:
        if giorno.weekday() in (0, 2, 4):
            out.append(giorno)
        giorno += datetime.timedelta(days=1)
    return out


LEZIONI = lezioni()  # 42: level 10 from the 37th (8 December) on


def livello(lezione):
    return min(1 + lezione // 4, 10)


def riga(nome, livello, battute, errori, frasi, quando):
    return "%s; Tastiella Liv%d;%d;%d;%s;%d\r\n" % (
        nome, livello, battute, errori, quando.strftime("%m-%d-%Y %H:%M:%S"), frasi)


def alunno(nome, k, lezioni=LEZIONI, per_lezione=3, battute=None, errori=None):
    """k: the pupil's place, for their minute and a little of their speed."""
    righe = []
    for n, giorno in enumerate(LEZIONI):
        if giorno not in lezioni:
            continue
        for e in range(per_lezione):
            i = n * 3 + e
            liv = livello(n)
            b = battute(liv, i) if battute else 40 + 7 * liv + k + (0, 9, -5)[i % 3]
            s = errori(n, i) if errori else 1 + (i * 7 + k) % 4
            ora = datetime.datetime.combine(giorno, datetime.time(9, 20 * e + k, 0))
            righe.append((ora, riga(nome, liv, b, s, 4, ora)))
    return righe


righe = []
for k, nome in enumerate(["Rossi Mario", "Bianchi Luca", "Verdi Anna", "Neri Carla",
                          "Gallo Pietro", "Russo Marta", "Costa Luigi", "Fontana Irene"]):
    righe += alunno(nome, k)
# Slow but careful: a third of the class's speed, hardly an error.
righe += alunno("Lenti Paolo", 8, battute=lambda liv, i: (40 + 7 * liv) // 3 + (1, 3, 2)[i % 3],
                errori=lambda n, i: i % 2)
# Errors rising: 1 or 2 an exercise, then from 8 December 5 to 7.
righe += alunno("Sala Giulia", 9, errori=lambda n, i: 5 + i % 3 if n >= 36 else 1 + i % 2)
# One exercise a lesson where the class does three.
righe += alunno("Poli Marco", 10, per_lezione=1)
# Mashing the keys once, on 17 December: 250 B/m with 900 errors.
ivo = alunno("Tocci Ivo", 11)
ora = datetime.datetime(2025, 12, 17, 10, 30, 0)
ivo.append((ora, riga("Tocci Ivo", 10, 250, 900, 4, ora)))
righe += ivo
# Last seen on 10 December: five lessons of the class since.
righe += alunno("Via Dario", 12, lezioni=[g for g in LEZIONI if g <= datetime.date(2025, 12, 10)])
# Back first after the holiday: the folder's newest row.
righe += alunno("Rientro Sofia", 13)
ora = datetime.datetime.combine(RITORNO, datetime.time(9, 0, 0))
righe.append((ora, riga("Rientro Sofia", 10, 112, 2, 4, ora)))

righe.sort(key=lambda r: r[0])
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "DatiLett.csv"), "w",
          newline="", encoding="cp1252") as f:
    f.write("Nome alunno;Esercizio;Punti-B/m;Errori;Data;Avanzamento\r\n")
    for _, r in righe:
        f.write(r)
