#!/usr/bin/env python3
# A class of 28 for the screenshots: the 13 pupils of
# tests/registro/giudizio/genera.py (slow but careful, errors rising, little
# practice, the key-masher, absent since before the holiday, back first after
# it) and 15 ordinary classmates, with DatiTasti.csv beside DatiLett.csv.
#   classe28.py FOLDER [--senza-pestatore]
import datetime, os, sys

USCITA = sys.argv[1]
SENZA = "--senza-pestatore" in sys.argv
os.makedirs(USCITA, exist_ok=True)
INIZIO, FINE, RITORNO = datetime.date(2025, 9, 15), datetime.date(2025, 12, 19), datetime.date(2026, 1, 9)
LEZIONI = []
g = INIZIO
while g <= FINE:
    if g.weekday() in (0, 2, 4):
        LEZIONI.append(g)
    g += datetime.timedelta(days=1)
livello = lambda n: min(1 + n // 4, 10)
LETTERE = "asdfjklgheirutowcnmpbvyzq"
VICINI = {"a": "s", "s": "d", "d": "f", "f": "g", "j": "k", "k": "l", "l": "k", "g": "h", "h": "j",
          "e": "r", "i": "o", "r": "t", "u": "y", "t": "r", "o": "p", "w": "e", "c": "v", "n": "m",
          "m": "n", "p": "o", "b": "v", "v": "b", "y": "u", "z": "x", "q": "w"}
csv, tasti = [], []

def quando_s(q):
    return q.strftime("%m-%d-%Y %H:%M:%S")

def riga(nome, liv, battute, errori, frasi, q, k):
    csv.append((q, "%s; Tastiella Liv%d;%d;%d;%s;%d\r\n" % (nome, liv, battute, errori, quando_s(q), frasi)))
    usate = sorted(LETTERE[: 5 + 2 * liv]) + ["_"]
    chieste = {l: 2 + (ord(l[0]) * 7 + k + liv) % 9 for l in usate}
    sbagli = {l: 0 for l in usate}
    for i in range(errori):  # each pupil misses their own few letters most
        l = usate[(k * 3 + i * (1 + k % 3)) % min(len(usate), 4 + k % 5)]
        sbagli[l] += 1
    lettere = " ".join("%s:%d/%d" % (l, chieste[l], sbagli[l]) for l in usate)
    conf = " ".join("%s>%s:%d" % (l, VICINI.get(l, "a"), sbagli[l]) for l in usate if sbagli[l])
    lettere_n = sum(chieste.values())
    tasti.append((q, "%s; Tastiella Liv%d;%s;%d;%d;%d;%d;%s;%s\r\n" % (
        nome, liv, quando_s(q), int(60 * lettere_n / max(battute, 1)) + 8, lettere_n, errori, frasi,
        lettere, conf)))

def alunno(nome, k, lezioni=LEZIONI, per_lezione=3, battute=None, errori=None):
    for n, giorno in enumerate(LEZIONI):
        if giorno not in lezioni:
            continue
        for e in range(per_lezione):
            i = n * 3 + e
            liv = livello(n)
            b = battute(liv, i) if battute else 40 + 7 * liv + k + (0, 9, -5)[i % 3]
            s = errori(n, i) if errori else 1 + (i * 7 + k) % 4
            q = datetime.datetime.combine(giorno, datetime.time(9, (20 * e + k) % 60, 0))
            riga(nome, liv, b, s, 4, q, k)

for k, nome in enumerate(["Rossi Mario", "Bianchi Luca", "Verdi Anna", "Neri Carla",
                          "Gallo Pietro", "Russo Marta", "Costa Luigi", "Fontana Irene"]):
    alunno(nome, k)
alunno("Lenti Paolo", 8, battute=lambda liv, i: (40 + 7 * liv) // 3 + (1, 3, 2)[i % 3],
       errori=lambda n, i: i % 2)
alunno("Sala Giulia", 9, errori=lambda n, i: 5 + i % 3 if n >= 36 else 1 + i % 2)
alunno("Poli Marco", 10, per_lezione=1)
alunno("Tocci Ivo", 11)
if not SENZA:
    # A key held down in the place of an "s" on 17 December.
    q = datetime.datetime(2025, 12, 17, 10, 30, 0)
    csv.append((q, "Tocci Ivo; Tastiella Liv10;250;900;%s;4\r\n" % quando_s(q)))
    tasti.append((q, "Tocci Ivo; Tastiella Liv10;%s;330;10;900;4;_:1/0 a:3/0 f:1/0 l:2/0 s:3/900;s>k:900\r\n"
                  % quando_s(q)))
alunno("Via Dario", 12, lezioni=[g for g in LEZIONI if g <= datetime.date(2025, 12, 10)])
alunno("Rientro Sofia", 13)
q = datetime.datetime.combine(RITORNO, datetime.time(9, 0, 0))
riga("Rientro Sofia", 10, 112, 2, 4, q, 13)
for k, nome in enumerate(["Marino Elena", "Greco Aldo", "Ricci Giulia", "Romano Franco",
                          "Colombo Carla", "Bruno Paolo", "Esposito Marta", "Villa Niccolò",
                          "Longo Chiara", "Leone Davide", "Conti Sara", "Ferri Pietro",
                          "Moretti Lucia", "Barbieri Enzo", "Galli Rita"], start=14):
    alunno(nome, k)

for nome, intest, righe in (("DatiLett.csv", "Nome alunno;Esercizio;Punti-B/m;Errori;Data;Avanzamento\r\n", csv),
                            ("DatiTasti.csv", "Nome alunno;Esercizio;Data;Secondi;Battute;Errori;Frasi;Lettere;Confusioni\r\n", tasti)):
    righe.sort(key=lambda r: r[0])
    with open(os.path.join(USCITA, nome), "w", newline="", encoding="cp1252") as f:
        f.write(intest)
        for _, r in righe:
            f.write(r)
print(USCITA, len(csv), "rows")
