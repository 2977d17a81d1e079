<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="it">
<context>
    <name>Alunni</name>
    <message>
        <source>stesse lettere in altro ordine</source>
        <translation>same letters in another order</translation>
    </message>
    <message>
        <source>un nome è l&apos;inizio dell&apos;altro</source>
        <translation>one name is the start of the other</translation>
    </message>
    <message>
        <source>una lettera di differenza</source>
        <translation>one letter apart</translation>
    </message>
</context>
<context>
    <name>Classe</name>
    <message>
        <source>fermo al livello %1 da %2 esercizi, la classe è più avanti (livello mediano %3)</source>
        <translation>stuck at level %1 for %2 exercises while the class has moved on (median level %3)</translation>
    </message>
    <message>
        <source>molti errori al livello %1: %2 per esercizio, la classe %3</source>
        <translation>many errors at level %1: %2 per exercise, class %3</translation>
    </message>
    <message>
        <source>battute non credibili: %1 B/m con %2 errori il %3 (tasti premuti a caso?)</source>
        <translation>implausible typing: %1 KPM with %2 errors on %3 (keys pressed at random?)</translation>
    </message>
    <message>
        <source>assente all&apos;ultima lezione della classe (ultimo esercizio il %1)</source>
        <translation>absent from the class&apos;s last lesson (last exercise on %1)</translation>
    </message>
    <message>
        <source>assente da %1 lezioni della classe (ultimo esercizio il %2)</source>
        <translation>absent from the class&apos;s last %1 lessons (last exercise on %2)</translation>
    </message>
    <message>
        <source>%1 B/m al livello %2: obiettivo %3 (ultimi %4 esercizi tutti sotto)</source>
        <translation>%1 KPM at level %2: target %3 (last %4 exercises all below)</translation>
    </message>
    <message>
        <source>%1 B/m al livello %2: obiettivo %3, la classe %4 (ultimi %5 esercizi tutti sotto)</source>
        <translation>%1 KPM at level %2: target %3, class %4 (last %5 exercises all below)</translation>
    </message>
    <message>
        <source>%1 errori per esercizio al livello %2: obiettivo al massimo %3 (ultimi %4 esercizi tutti sopra)</source>
        <translation>%1 errors per exercise at level %2: target at most %3 (last %4 exercises all above)</translation>
    </message>
    <message>
        <source>%1 errori per esercizio al livello %2: obiettivo al massimo %3, la classe %4 (ultimi %5 esercizi tutti sopra)</source>
        <translation>%1 errors per exercise at level %2: target at most %3, class %4 (last %5 exercises all above)</translation>
    </message>
    <message>
        <source>errori in aumento: %1 per esercizio nelle ultime %2 settimane di lezione, %3 nelle %2 prima</source>
        <translation>errors rising: %1 per exercise in the last %2 weeks with lessons, %3 in the %2 before</translation>
    </message>
    <message>
        <source>poco esercizio: %1 esercizi per lezione nelle ultime %2 lezioni della classe, la classe %3</source>
        <translation>little practice: %1 exercises per lesson in the class&apos;s last %2 lessons, class %3</translation>
    </message>
</context>
<context>
    <name>Esporta</name>
    <message>
        <source>in crescita</source>
        <translation>rising</translation>
    </message>
    <message>
        <source>stabile</source>
        <translation>steady</translation>
    </message>
    <message>
        <source>in calo</source>
        <translation>falling</translation>
    </message>
</context>
<context>
    <name>EsportaStampa</name>
    <message>
        <source>Scheda %1.csv</source>
        <translation>Card %1.csv</translation>
    </message>
    <message>
        <source>Registro della classe.csv</source>
        <translation>Class register.csv</translation>
    </message>
    <message>
        <source>Esporta in CSV</source>
        <translation>Export as CSV</translation>
    </message>
    <message>
        <source>Tabelle CSV (*.csv)</source>
        <translation>CSV tables (*.csv)</translation>
    </message>
    <message>
        <source>Non riesco a scrivere %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>Scheda di %1</source>
        <translation>Card for %1</translation>
    </message>
    <message>
        <source>Resoconto della classe</source>
        <translation>Class report</translation>
    </message>
    <message>
        <source>Stampa il resoconto della classe</source>
        <translation>Print the class report</translation>
    </message>
    <message>
        <source>Stampa la scheda dell&apos;alunno</source>
        <translation>Print the pupil&apos;s card</translation>
    </message>
    <message>
        <source>Salva il resoconto della classe</source>
        <translation>Save the class report</translation>
    </message>
    <message>
        <source>Resoconto della classe.pdf</source>
        <translation>Class report.pdf</translation>
    </message>
    <message>
        <source>Documenti PDF (*.pdf)</source>
        <translation>PDF documents (*.pdf)</translation>
    </message>
    <message>
        <source>Salva in PDF</source>
        <translation>Save as PDF</translation>
    </message>
    <message>
        <source>Salva la scheda dell&apos;alunno</source>
        <translation>Save the pupil&apos;s card</translation>
    </message>
    <message>
        <source>Scheda %1.pdf</source>
        <translation>Card %1.pdf</translation>
    </message>
</context>
<context>
    <name>Grafici</name>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Battute al minuto</source>
        <translation>Keystrokes per minute</translation>
    </message>
    <message>
        <source>Errori per esercizio</source>
        <translation>Errors per exercise</translation>
    </message>
    <message>
        <source>Errori</source>
        <translation>Errors</translation>
    </message>
    <message>
        <source>%1 — %2 fuori scala sul bordo (fino a %3)</source>
        <translation>%1 — %2 off the scale, on the edge (up to %3)</translation>
    </message>
    <message>
        <source>Mediana della classe per mese, battute al minuto</source>
        <translation>Class median by month, keystrokes per minute</translation>
    </message>
    <message>
        <source>Legenda dei grafici</source>
        <translation>Chart legend</translation>
    </message>
    <message>
        <source>Ogni livello ha il suo colore e il suo simbolo; la linea a puntini è la mediana della classe allo stesso livello, mese per mese.</source>
        <translation>Each level has its own colour and symbol; the dotted line is the class median at the same level, month by month.</translation>
    </message>
    <message>
        <source>Livello %1</source>
        <translation>Level %1</translation>
    </message>
    <message>
        <source>Mediana della classe allo stesso livello</source>
        <translation>Class median at the same level</translation>
    </message>
    <message>
        <source>B/m</source>
        <translation>KPM</translation>
    </message>
</context>
<context>
    <name>Guida</name>
    <message>
        <source>Guida del Registro di Tastiella</source>
        <translation>Tastiella Register guide</translation>
    </message>
    <message>
        <source>Guida</source>
        <translation>Guide</translation>
    </message>
</context>
<context>
    <name>ModelliRegistro</name>
    <message>
        <source>alunno</source>
        <translation>pupil</translation>
    </message>
    <message>
        <source>alunni</source>
        <translation>pupils</translation>
    </message>
    <message>
        <source>esercizio</source>
        <translation>exercise</translation>
    </message>
    <message>
        <source>esercizi</source>
        <translation>exercises</translation>
    </message>
    <message>
        <source>valore</source>
        <translation>value</translation>
    </message>
    <message>
        <source>valori</source>
        <translation>values</translation>
    </message>
    <message>
        <source>troppo pochi esercizi</source>
        <translation>too few exercises</translation>
    </message>
    <message>
        <source>Livello</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>Alunni al livello</source>
        <translation>Pupils at level</translation>
    </message>
    <message>
        <source>Esercitati</source>
        <translation>Practised</translation>
    </message>
    <message>
        <source>B/m mediana</source>
        <translation>KPM median</translation>
    </message>
    <message>
        <source>B/m 1°–3° quartile</source>
        <translation>KPM 1st–3rd quartile</translation>
    </message>
    <message>
        <source>Errori mediana</source>
        <translation>Errors median</translation>
    </message>
    <message>
        <source>Errori 1°–3° quartile</source>
        <translation>Errors 1st–3rd quartile</translation>
    </message>
    <message>
        <source>Chi è al livello</source>
        <translation>Who is at this level</translation>
    </message>
    <message>
        <source>Alunno</source>
        <translation>Pupil</translation>
    </message>
    <message>
        <source>Esercizi</source>
        <translation>Exercises</translation>
    </message>
    <message>
        <source>Livello massimo</source>
        <translation>Highest level</translation>
    </message>
    <message>
        <source>Ultimo esercizio</source>
        <translation>Last exercise</translation>
    </message>
    <message>
        <source>B/m ultimo</source>
        <translation>KPM last</translation>
    </message>
    <message>
        <source>B/m migliore</source>
        <translation>KPM best</translation>
    </message>
    <message>
        <source>B/m mediana ultimi 5</source>
        <translation>KPM median of last 5</translation>
    </message>
    <message>
        <source>Errori per esercizio</source>
        <translation>Errors per exercise</translation>
    </message>
    <message>
        <source>Tendenza</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>Da seguire</source>
        <translation>Needs attention</translation>
    </message>
    <message>
        <source>(senza nome)</source>
        <translation>(no name)</translation>
    </message>
    <message>
        <source>%1  liv. %2</source>
        <translation>%1  lvl %2</translation>
    </message>
    <message>
        <source>Scritto anche: %1</source>
        <translation>Also typed as: %1</translation>
    </message>
    <message>
        <source>Battute al minuto</source>
        <translation>Keystrokes per minute</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Errori</source>
        <translation>Errors</translation>
    </message>
    <message>
        <source>Frasi</source>
        <translation>Phrases</translation>
    </message>
    <message>
        <source>Nome scritto</source>
        <translation>Name as typed</translation>
    </message>
    <message>
        <source>B/m</source>
        <translation>KPM</translation>
    </message>
    <message>
        <source>Consegnato da</source>
        <translation>Dropped by</translation>
    </message>
</context>
<context>
    <name>Registro</name>
    <message>
        <source>%1: riga %2 illeggibile</source>
        <translation>%1: line %2 unreadable</translation>
    </message>
    <message>
        <source>%1 non letto: è un collegamento a un altro file</source>
        <translation>%1 not read: it is a link to another file</translation>
    </message>
    <message>
        <source>%1 non letto: è una FIFO, non un file</source>
        <translation>%1 not read: it is a FIFO, not a file</translation>
    </message>
    <message>
        <source>%1 non letto: è una cartella, non un file</source>
        <translation>%1 not read: it is a folder, not a file</translation>
    </message>
    <message>
        <source>%1 non letto: non è un file normale</source>
        <translation>%1 not read: it is not an ordinary file</translation>
    </message>
    <message>
        <source>%1 non letto: è più grande di %2 MiB</source>
        <translation>%1 not read: it is larger than %2 MiB</translation>
    </message>
    <message>
        <source>%1 non letto: %2</source>
        <translation>%1 not read: %2</translation>
    </message>
</context>
<context>
    <name>Stampa</name>
    <message>
        <source>
Stampato il </source>
        <translation>
Printed on </translation>
    </message>
    <message>
        <source>Mediana della classe: %1 battute al minuto (mediana degli ultimi cinque esercizi di ogni alunno), %2 errori per esercizio.  Tendenza: ▲ in crescita, = stabile, ▼ in calo (ultimi esercizi contro i precedenti, allo stesso livello).  Da seguire: i motivi nella pagina seguente.</source>
        <translation>Class median: %1 keystrokes per minute (median of each pupil&apos;s last five exercises), %2 errors per exercise.  Trend: ▲ rising, = steady, ▼ falling (latest exercises against the earlier ones, at the same level).  Needs attention: the reasons are on the next page.</translation>
    </message>
    <message>
        <source>Registro di Tastiella — Resoconto della classe</source>
        <translation>Tastiella Register — Class report</translation>
    </message>
    <message>
        <source>sì (%1)</source>
        <translation>yes (%1)</translation>
    </message>
    <message>
        <source>… e altri %1 alunni: restringi i filtri per vederli.</source>
        <translation>… and %1 more pupils: narrow the filters to see them.</translation>
    </message>
    <message>
        <source>Da seguire, e la classe per livello</source>
        <translation>Needing attention, and the class by level</translation>
    </message>
    <message>
        <source>Nessun alunno da seguire con questi filtri.
</source>
        <translation>No pupil needs attention with these filters.
</translation>
    </message>
    <message>
        <source>Livello %1: %2
</source>
        <translation>Level %1: %2
</translation>
    </message>
    <message>
        <source>… e altri %1 livelli.</source>
        <translation>… and %1 more levels.</translation>
    </message>
    <message>
        <source>Chi è a ogni livello ora
</source>
        <translation>Who is at each level now
</translation>
    </message>
    <message>
        <source>Le lettere della classe</source>
        <translation>The class&apos;s letters</translation>
    </message>
    <message>
        <source>
%1 esercizi con le battute lettera per lettera: precisione %2, tempo %3</source>
        <translation>
%1 exercises with keystrokes letter by letter: accuracy %2, time %3</translation>
    </message>
    <message>
        <source>Alunno</source>
        <translation>Pupil</translation>
    </message>
    <message>
        <source>Precisione</source>
        <translation>Accuracy</translation>
    </message>
    <message>
        <source>Esercizi</source>
        <translation>Exercises</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Lettere più difficili</source>
        <translation>Hardest letters</translation>
    </message>
    <message>
        <source>Scritto anche: </source>
        <translation>Also typed as: </translation>
    </message>
    <message>
        <source>Scheda di </source>
        <translation>Card for </translation>
    </message>
    <message>
        <source>Esercizi: %1    Livello massimo: %2    Ultimo esercizio: %3
Battute al minuto: ultimo %4, migliore %5, mediana degli ultimi cinque %6 (classe %7)
Errori per esercizio: %8 (classe %9)    Tendenza: %10</source>
        <translation>Exercises: %1    Highest level: %2    Last exercise: %3
Keystrokes per minute: last %4, best %5, median of the last five %6 (class %7)
Errors per exercise: %8 (class %9)    Trend: %10</translation>
    </message>
    <message>
        <source>Precisione %1 · tempo %2</source>
        <translation>Accuracy %1 · time %2</translation>
    </message>
    <message>
        <source>… e altri %1 esercizi precedenti (nella tabella del registro).</source>
        <translation>… and %1 earlier exercises (in the register&apos;s table).</translation>
    </message>
    <message>
        <source>Registro di Tastiella</source>
        <translation>Tastiella Register</translation>
    </message>
    <message>
        <source>Le lettere della classe (segue: dall&apos;alunno %1 di %2)</source>
        <translation>The class&apos;s letters (continued: from pupil %1 of %2)</translation>
    </message>
</context>
<context>
    <name>Tasti</name>
    <message>
        <source>%1: %2 errori su %3 (%4%), %5 alunni</source>
        <translation>%1: %2 errors in %3 (%4%), %5 pupils</translation>
    </message>
    <message>
        <source>%1: %2 errori su %3 (%4%), %5 alunno</source>
        <translation>%1: %2 errors in %3 (%4%), %5 pupil</translation>
    </message>
    <message>
        <source>%1: %2 errore su %3 (%4%), %5 alunni</source>
        <translation>%1: %2 error in %3 (%4%), %5 pupils</translation>
    </message>
    <message>
        <source>%1: %2 errore su %3 (%4%), %5 alunno</source>
        <translation>%1: %2 error in %3 (%4%), %5 pupil</translation>
    </message>
    <message>
        <source>%1: %2 errori su %3 (%4%)</source>
        <translation>%1: %2 errors in %3 (%4%)</translation>
    </message>
    <message>
        <source>%1: %2 errore su %3 (%4%)</source>
        <translation>%1: %2 error in %3 (%4%)</translation>
    </message>
    <message>
        <source>%1 → %2: %3 volta</source>
        <translation>%1 → %2: %3 time</translation>
    </message>
    <message>
        <source>%1 → %2: %3 volte</source>
        <translation>%1 → %2: %3 times</translation>
    </message>
    <message>
        <source>Backspace</source>
        <translation>Backspace</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tab</translation>
    </message>
    <message>
        <source>Invio</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>spazio</source>
        <translation>space</translation>
    </message>
</context>
<context>
    <name>Tastiera</name>
    <message>
        <source>Tastiera degli errori</source>
        <translation>Error keyboard</translation>
    </message>
    <message>
        <source>Nessun errore da mostrare per %1</source>
        <translation>No errors to show for %1</translation>
    </message>
    <message>
        <source>Lettere più difficili per %1: %2</source>
        <translation>Hardest letters for %1: %2</translation>
    </message>
    <message>
        <source>spazio</source>
        <translation>space</translation>
    </message>
    <message>
        <source>%1: mai chiesta</source>
        <translation>%1: never asked</translation>
    </message>
    <message>
        <source>%1: chiesta %2 volte, %3 errori (%4%)</source>
        <translation>%1: asked %2 times, %3 errors (%4%)</translation>
    </message>
    <message>
        <source>. Al suo posto: </source>
        <translation>. Typed instead: </translation>
    </message>
    <message>
        <source>, troppo poche volte per dirlo (ne servono %1)</source>
        <translation>, too few times to tell (%1 are needed)</translation>
    </message>
</context>
<context>
    <name>VistaTasti</name>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>Lettere più difficili:</source>
        <translation>Hardest letters:</translation>
    </message>
    <message>
        <source>Confusioni più frequenti:</source>
        <translation>Most frequent mix-ups:</translation>
    </message>
    <message>
        <source>  nessuna</source>
        <translation>  none</translation>
    </message>
    <message>
        <source>Precisione e tempo della classe</source>
        <translation>Accuracy and time of the class</translation>
    </message>
    <message>
        <source>Precisione e tempo dell&apos;alunno</source>
        <translation>Accuracy and time of the pupil</translation>
    </message>
    <message>
        <source>Lettere più difficili e confusioni</source>
        <translation>Hardest letters and mix-ups</translation>
    </message>
    <message>
        <source>Precisione e tempo di ogni alunno</source>
        <translation>Accuracy and time of each pupil</translation>
    </message>
    <message>
        <source>Alunno</source>
        <translation>Pupil</translation>
    </message>
    <message>
        <source>Precisione</source>
        <translation>Accuracy</translation>
    </message>
    <message>
        <source>Esercizi</source>
        <translation>Exercises</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Lettere più difficili</source>
        <translation>Hardest letters</translation>
    </message>
    <message>
        <source>la classe</source>
        <translation>the class</translation>
    </message>
    <message>
        <source>%1 esercizi con le battute lettera per lettera. Precisione (battute giuste su tutte): %2. Tempo: %3.</source>
        <translation>%1 exercises with keystrokes letter by letter. Accuracy (right keystrokes out of all): %2. Time: %3.</translation>
    </message>
    <message>
        <source>%1 nella settimana dal %2 (obiettivo %3 min), %4 nel mese %5</source>
        <translation>%1 in the week from %2 (goal %3 min), %4 in month %5</translation>
    </message>
    <message>
        <source>%1 nella settimana dal %2, %3 nel mese %4</source>
        <translation>%1 in the week from %2, %3 in month %4</translation>
    </message>
    <message>
        <source>1 esercizio non credibile (più tasti sbagliati delle lettere delle sue frasi) è escluso da lettere e precisione.</source>
        <translation>1 exercise that is not believable (more wrong keys than the letters of its phrases) is left out of the letters and the accuracy.</translation>
    </message>
    <message>
        <source>%1 esercizi non credibili (più tasti sbagliati delle lettere delle loro frasi) sono esclusi da lettere e precisione.</source>
        <translation>%1 exercises that are not believable (more wrong keys than the letters of their phrases) are left out of the letters and the accuracy.</translation>
    </message>
    <message>
        <source>  nessuna lettera chiesta almeno %1 volte con errori</source>
        <translation>  no letter asked at least %1 times with errors</translation>
    </message>
    <message>
        <source>Nessun esercizio con le battute lettera per lettera: manca DatiTasti.csv, che i giochi più vecchi non scrivono.</source>
        <translation>No exercises with keystrokes letter by letter: DatiTasti.csv is missing, which older versions of the game do not write.</translation>
    </message>
    <message>
        <source>DatiTasti.csv non ha righe leggibili: le sue righe non sono esercizi del gioco (tagliate o scritte da altri) e sono saltate.</source>
        <translation>DatiTasti.csv has no readable rows: its lines are not the game&apos;s exercises (cut short or written by something else) and are skipped.</translation>
    </message>
    <message>
        <source>Nessun esercizio con le battute lettera per lettera con questi filtri.</source>
        <translation>No exercises with keystrokes letter by letter under these filters.</translation>
    </message>
    <message>
        <source>DatiTasti.csv: 1 riga illeggibile, saltata.</source>
        <translation>DatiTasti.csv: 1 unreadable line, skipped.</translation>
    </message>
    <message>
        <source>DatiTasti.csv: %1 righe illeggibili, saltate.</source>
        <translation>DatiTasti.csv: %1 unreadable lines, skipped.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Uso: tastiella-registro [OPZIONI] [CARTELLA]

Il registro dell&apos;insegnante: i risultati di Tastiella di tutta la classe,
letti dalla cartella del corso (DatiLett.csv e DatiLett.txt), che non
vengono mai modificati.

CARTELLA è la cartella del corso. Senza, il registro apre la cartella in
cui il gioco scrive (indicata da percorso.txt nella cartella di lavoro)
o, se lì non ci sono risultati, chiede quale aprire.

Opzioni:
  --stampa-classe FILE.pdf  salva il resoconto della classe in FILE.pdf ed esce
  -h, --help                mostra questo aiuto ed esce
  -v, --version             mostra la versione ed esce
</source>
        <translation>Usage: tastiella-registro [OPTIONS] [FOLDER]

The teacher&apos;s register: the Tastiella results of the whole class, read
from the course folder (DatiLett.csv and DatiLett.txt), which are never
changed.

FOLDER is the course folder. Without it, the register opens the folder
the game writes to (named by percorso.txt in the working folder) or, if
there are no results there, asks which one to open.

Options:
  --stampa-classe FILE.pdf  save the class report to FILE.pdf and exit
  -h, --help                show this help and exit
  -v, --version             show the version and exit
</translation>
    </message>
    <message>
        <source>Registro di Tastiella</source>
        <translation>Tastiella Register</translation>
    </message>
    <message>
        <source>opzione sconosciuta «%1»
Prova «tastiella-registro --help».</source>
        <translation>unknown option “%1”
Try “tastiella-registro --help”.</translation>
    </message>
    <message>
        <source>una cartella sola, per favore.</source>
        <translation>one folder only, please.</translation>
    </message>
    <message>
        <source>«%1» non è una cartella.</source>
        <translation>“%1” is not a folder.</translation>
    </message>
    <message>
        <source>Apri la cartella del corso</source>
        <translation>Open the course folder</translation>
    </message>
    <message>
        <source>non riesco a scrivere «%1».</source>
        <translation>cannot write “%1”.</translation>
    </message>
</context>
<context>
    <name>tastiella::ConsegneRegistro</name>
    <message>
        <source>Consegne degli alunni</source>
        <translation>Pupils&apos; drops</translation>
    </message>
    <message>
        <source>&amp;Consegne</source>
        <translation>&amp;Drops</translation>
    </message>
    <message>
        <source>&amp;Raccogli le consegne adesso</source>
        <translation>&amp;Gather the drops now</translation>
    </message>
    <message>
        <source>Consegne &amp;messe da parte…</source>
        <translation>Drops &amp;set aside…</translation>
    </message>
    <message>
        <source>R&amp;ipristina le righe mancanti…</source>
        <translation>&amp;Restore the missing rows…</translation>
    </message>
    <message>
        <source>Consegne: raccolta in corso…</source>
        <translation>Drops: gathering…</translation>
    </message>
    <message numerus="yes">
        <source>Consegne: %n raccolte</source>
        <translation>
            <numerusform>Drops: %n gathered</numerusform>
            <numerusform>Drops: %n gathered</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n messe da parte</source>
        <translation>
            <numerusform>%n set aside</numerusform>
            <numerusform>%n set aside</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n in attesa</source>
        <translation>
            <numerusform>%n waiting</numerusform>
            <numerusform>%n waiting</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n righe mancano dalle tabelle</source>
        <translation>
            <numerusform>%n row missing from the tables</numerusform>
            <numerusform>%n rows missing from the tables</numerusform>
        </translation>
    </message>
    <message>
        <source> · raccolta non riuscita: %1</source>
        <translation> · gathering failed: %1</translation>
    </message>
    <message>
        <source>Archivio: %1</source>
        <translation>Archive: %1</translation>
    </message>
    <message>
        <source>Righe ripristinate</source>
        <translation>Rows restored</translation>
    </message>
    <message>
        <source>Righe non ripristinate</source>
        <translation>Rows not restored</translation>
    </message>
    <message numerus="yes">
        <source>%n righe rimesse nelle tabelle dall&apos;archivio.</source>
        <translation>
            <numerusform>%n row put back into the tables from the archive.</numerusform>
            <numerusform>%n rows put back into the tables from the archive.</numerusform>
        </translation>
    </message>
    <message>
        <source>Il ripristino non è riuscito: %1</source>
        <translation>The restore failed: %1</translation>
    </message>
    <message>
        <source>Righe mancanti</source>
        <translation>Missing rows</translation>
    </message>
    <message numerus="yes">
        <source>Nelle tabelle della classe mancano %n righe di risultati consegnati: qualcuno le ha tolte o cambiate. L&apos;archivio delle consegne le ha ancora.

Rimetterle in fondo alle tabelle?</source>
        <translation>
            <numerusform>The class&apos;s tables are missing %n row of dropped results: somebody removed or changed it. The archive of drops still has it.

Put it back at the end of the tables?</numerusform>
            <numerusform>The class&apos;s tables are missing %n rows of dropped results: somebody removed or changed them. The archive of drops still has them.

Put them back at the end of the tables?</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Ripristina</source>
        <translation>&amp;Restore</translation>
    </message>
    <message>
        <source>&amp;Non ora</source>
        <translation>&amp;Not now</translation>
    </message>
    <message>
        <source>Consegne messe da parte</source>
        <translation>Drops set aside</translation>
    </message>
    <message>
        <source>Nessuna consegna messa da parte.</source>
        <translation>No drop set aside.</translation>
    </message>
    <message numerus="yes">
        <source>%n file nella cartella delle consegne non sono risultati del gioco (o non dell&apos;account che li ha lasciati): non entrano nelle tabelle.</source>
        <translation>
            <numerusform>%n file in the drop folder is not a result of the game (or not of the account that left it): it does not go into the tables.</numerusform>
            <numerusform>%n files in the drop folder are not results of the game (or not of the account that left them): they do not go into the tables.</numerusform>
        </translation>
    </message>
    <message>
        <source>Ripristina le righe mancanti</source>
        <translation>Restore the missing rows</translation>
    </message>
    <message>
        <source>Rimettere in fondo alle tabelle le righe dell&apos;archivio delle consegne che non ci sono più? Le righe presenti restano come sono.</source>
        <translation>Put back at the end of the tables the rows of the drop archive that are no longer there? The rows there stay as they are.</translation>
    </message>
</context>
<context>
    <name>tastiella::DialogoObiettivi</name>
    <message>
        <source>Obiettivi</source>
        <translation>Targets</translation>
    </message>
    <message>
        <source>Obiettivi &amp;per:</source>
        <translation>Targets &amp;for:</translation>
    </message>
    <message>
        <source>Obiettivi per</source>
        <translation>Targets for</translation>
    </message>
    <message>
        <source>tutta la classe</source>
        <translation>the whole class</translation>
    </message>
    <message>
        <source>Come leggere gli obiettivi</source>
        <translation>How to read the targets</translation>
    </message>
    <message>
        <source>Livello</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>Battute al minuto, almeno</source>
        <translation>Keystrokes per minute, at least</translation>
    </message>
    <message>
        <source>Errori per esercizio, al massimo</source>
        <translation>Errors per exercise, at most</translation>
    </message>
    <message>
        <source>Battute al minuto almeno, livello %1</source>
        <translation>Keystrokes per minute at least, level %1</translation>
    </message>
    <message>
        <source>Errori per esercizio al massimo, livello %1</source>
        <translation>Errors per exercise at most, level %1</translation>
    </message>
    <message>
        <source>Minuti di esercizio a settimana</source>
        <translation>Minutes of practice a week</translation>
    </message>
    <message>
        <source>&amp;Minuti di esercizio a settimana:</source>
        <translation>&amp;Minutes of practice a week:</translation>
    </message>
    <message>
        <source>&amp;Svuota</source>
        <translation>&amp;Clear</translation>
    </message>
    <message>
        <source>Svuota gli obiettivi mostrati</source>
        <translation>Clear the targets shown</translation>
    </message>
    <message>
        <source>Un campo vuoto tiene l&apos;obiettivo proposto dal registro (in grigio): il primo quartile della classe a quel livello, ma non più di due terzi della sua mediana, e mai sotto una soglia minima; per gli errori il terzo quartile, almeno una volta e mezza la mediana.</source>
        <translation>An empty field keeps the target the register proposes (in grey): the class&apos;s first quartile at that level, but no more than two thirds of its median, and never below a minimum; for errors the third quartile, at least one and a half times the median.</translation>
    </message>
    <message>
        <source>Un campo vuoto tiene l&apos;obiettivo della classe (in grigio). Gli obiettivi scritti qui valgono solo per %1.</source>
        <translation>An empty field keeps the class&apos;s target (in grey). The targets written here apply to %1 alone.</translation>
    </message>
    <message>
        <source>nessun obiettivo</source>
        <translation>no target</translation>
    </message>
</context>
<context>
    <name>tastiella::FinestraRegistro</name>
    <message>
        <source>Registro di Tastiella</source>
        <translation>Tastiella Register</translation>
    </message>
    <message>
        <source>Viste del registro</source>
        <translation>Register views</translation>
    </message>
    <message>
        <source>&amp;Classe</source>
        <translation>&amp;Class</translation>
    </message>
    <message>
        <source>Alunn&amp;o</source>
        <translation>&amp;Pupil</translation>
    </message>
    <message>
        <source>Per li&amp;vello</source>
        <translation>By le&amp;vel</translation>
    </message>
    <message>
        <source>&amp;Lettere</source>
        <translation>L&amp;etters</translation>
    </message>
    <message>
        <source>Stato del registro</source>
        <translation>Register status</translation>
    </message>
    <message>
        <source>Righe illeggibili</source>
        <translation>Unreadable lines</translation>
    </message>
    <message>
        <source>Lettura dei risultati</source>
        <translation>Reading the results</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Apri cartella del corso…</source>
        <translation>&amp;Open course folder…</translation>
    </message>
    <message>
        <source>A&amp;ggiorna</source>
        <translation>&amp;Refresh</translation>
    </message>
    <message>
        <source>&amp;Esporta la tabella in CSV…</source>
        <translation>&amp;Export the table as CSV…</translation>
    </message>
    <message>
        <source>S&amp;tampa il resoconto della classe…</source>
        <translation>&amp;Print the class report…</translation>
    </message>
    <message>
        <source>Salva il resoconto della classe in &amp;PDF…</source>
        <translation>Save the class report as P&amp;DF…</translation>
    </message>
    <message>
        <source>Stampa la sc&amp;heda dell&apos;alunno…</source>
        <translation>Print the pupil&apos;s &amp;card…</translation>
    </message>
    <message>
        <source>Salva la scheda dell&apos;alunno in P&amp;DF…</source>
        <translation>Sa&amp;ve the pupil&apos;s card as PDF…</translation>
    </message>
    <message>
        <source>E&amp;sci</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Al&amp;unni</source>
        <translation>P&amp;upils</translation>
    </message>
    <message>
        <source>&amp;Cerca</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>&amp;Unisci gli alunni scelti…</source>
        <translation>&amp;Merge the selected pupils…</translation>
    </message>
    <message>
        <source>&amp;Separa l&apos;alunno…</source>
        <translation>&amp;Split the pupil…</translation>
    </message>
    <message>
        <source>&amp;Possibili doppioni…</source>
        <translation>&amp;Possible duplicates…</translation>
    </message>
    <message>
        <source>Alunno s&amp;uccessivo</source>
        <translation>&amp;Next pupil</translation>
    </message>
    <message>
        <source>Alunno p&amp;recedente</source>
        <translation>P&amp;revious pupil</translation>
    </message>
    <message>
        <source>Aiu&amp;to</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Informazioni sul Registro di Tastiella</source>
        <translation>&amp;About Tastiella Register</translation>
    </message>
    <message>
        <source>&amp;Livello:</source>
        <translation>&amp;Level:</translation>
    </message>
    <message>
        <source>Livello</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>Tutti i livelli</source>
        <translation>All levels</translation>
    </message>
    <message>
        <source>&amp;Dal</source>
        <translation>Fro&amp;m</translation>
    </message>
    <message>
        <source>Solo dal giorno</source>
        <translation>Only from the day</translation>
    </message>
    <message>
        <source>Primo giorno</source>
        <translation>First day</translation>
    </message>
    <message>
        <source>&amp;Al</source>
        <translation>&amp;To</translation>
    </message>
    <message>
        <source>Solo fino al giorno</source>
        <translation>Only up to the day</translation>
    </message>
    <message>
        <source>Ultimo giorno</source>
        <translation>Last day</translation>
    </message>
    <message>
        <source>Ce&amp;rca:</source>
        <translation>Sea&amp;rch:</translation>
    </message>
    <message>
        <source>Cerca un alunno</source>
        <translation>Search for a pupil</translation>
    </message>
    <message>
        <source>parte del nome</source>
        <translation>part of the name</translation>
    </message>
    <message>
        <source>Solo da s&amp;eguire</source>
        <translation>Only needing &amp;attention</translation>
    </message>
    <message>
        <source>Solo gli alunni da seguire</source>
        <translation>Only the pupils needing attention</translation>
    </message>
    <message>
        <source>mai</source>
        <translation>never</translation>
    </message>
    <message>
        <source>Tabella della classe</source>
        <translation>Class table</translation>
    </message>
    <message>
        <source>Un alunno per riga. Invio apre la scheda dell&apos;alunno.</source>
        <translation>One pupil per row. Enter opens the pupil&apos;s card.</translation>
    </message>
    <message>
        <source>Nessun alunno scelto: apri una riga della classe.</source>
        <translation>No pupil chosen: open a row of the class.</translation>
    </message>
    <message>
        <source>Alunno</source>
        <translation>Pupil</translation>
    </message>
    <message>
        <source>Cifre dell&apos;alunno</source>
        <translation>Pupil&apos;s figures</translation>
    </message>
    <message>
        <source>Esercizi dell&apos;alunno</source>
        <translation>Pupil&apos;s exercises</translation>
    </message>
    <message>
        <source>Grafico delle battute al minuto</source>
        <translation>Chart of keystrokes per minute</translation>
    </message>
    <message>
        <source>Grafico degli errori</source>
        <translation>Chart of errors</translation>
    </message>
    <message>
        <source>Registro di Tastiella — %1</source>
        <translation>Tastiella Register — %1</translation>
    </message>
    <message>
        <source>Lettura dei risultati di %1…</source>
        <translation>Reading the results of %1…</translation>
    </message>
    <message>
        <source>dal %1</source>
        <translation>from %1</translation>
    </message>
    <message>
        <source>al %1</source>
        <translation>to %1</translation>
    </message>
    <message>
        <source>nomi con «%1»</source>
        <translation>names with “%1”</translation>
    </message>
    <message>
        <source>solo gli alunni da seguire</source>
        <translation>only the pupils needing attention</translation>
    </message>
    <message>
        <source>Cartella del corso: %1
Filtri: %2</source>
        <translation>Course folder: %1
Filters: %2</translation>
    </message>
    <message>
        <source>nessuno</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Livello %1</source>
        <translation>Level %1</translation>
    </message>
    <message>
        <source>Nessun risultato in questa cartella: mancano %1 e %2.</source>
        <translation>No results in this folder: %1 and %2 are missing.</translation>
    </message>
    <message>
        <source>%1, %2 — letti da %3</source>
        <translation>%1, %2 — read from %3</translation>
    </message>
    <message>
        <source>1 riga illeggibile…</source>
        <translation>1 unreadable line…</translation>
    </message>
    <message>
        <source>%1 righe illeggibili…</source>
        <translation>%1 unreadable lines…</translation>
    </message>
    <message>
        <source>La classe per livello</source>
        <translation>The class by level</translation>
    </message>
    <message>
        <source>Un livello per riga: gli alunni che ci sono ora, mediana e quartili della classe in battute al minuto e in errori a quel livello.</source>
        <translation>One level per row: the pupils at it now, and the class&apos;s median and quartiles in keystrokes per minute and in errors at that level.</translation>
    </message>
    <message>
        <source>Grafico della mediana della classe per mese e livello</source>
        <translation>Chart of the class median by month and level</translation>
    </message>
    <message>
        <source>Nessun alunno scelto: apri una riga della classe con Invio.</source>
        <translation>No pupil chosen: open a row of the class with Enter.</translation>
    </message>
    <message>
        <source>Nessun esercizio di questo alunno con i filtri scelti.</source>
        <translation>No exercises of this pupil with the chosen filters.</translation>
    </message>
    <message>
        <source>  (scritto anche: %1)</source>
        <translation>  (also typed as: %1)</translation>
    </message>
    <message>
        <source>Esercizi: %1 · livello massimo %2 · ultimo esercizio %3
Battute al minuto: ultimo %4, migliore %5, mediana degli ultimi cinque %6 (classe %7) · errori per esercizio %8 (classe %9) · tendenza: %10</source>
        <translation>Exercises: %1 · highest level %2 · last exercise %3
Keystrokes per minute: last %4, best %5, median of the last five %6 (class %7) · errors per exercise %8 (class %9) · trend: %10</translation>
    </message>
    <message>
        <source>Apri la cartella del corso</source>
        <translation>Open the course folder</translation>
    </message>
    <message>
        <source>Unisci alunni</source>
        <translation>Merge pupils</translation>
    </message>
    <message>
        <source>Scegli nella tabella della classe almeno due nomi dello stesso alunno (Maiuscolo o Ctrl con le frecce e la barra spaziatrice, o Ctrl+clic).</source>
        <translation>Choose at least two names of the same pupil in the class table (Shift or Ctrl with the arrows and the space bar, or Ctrl+click).</translation>
    </message>
    <message>
        <source>Sono lo stesso alunno: %1.
Quale nome resta?</source>
        <translation>These are the same pupil: %1.
Which name stays?</translation>
    </message>
    <message>
        <source>Separa l&apos;alunno</source>
        <translation>Split the pupil</translation>
    </message>
    <message>
        <source>Scegli un alunno che hai unito ad altri nomi.</source>
        <translation>Choose a pupil you have merged with other names.</translation>
    </message>
    <message>
        <source>Annullo le unioni di «%1»?</source>
        <translation>Undo the merges of “%1”?</translation>
    </message>
    <message>
        <source>Possibili doppioni</source>
        <translation>Possible duplicates</translation>
    </message>
    <message>
        <source>Nessun nome somiglia a un altro.</source>
        <translation>No name resembles another.</translation>
    </message>
    <message>
        <source>Questi nomi si somigliano: scegli una coppia per unirla se è lo stesso alunno.</source>
        <translation>These names look alike: choose a pair to merge it if it is the same pupil.</translation>
    </message>
    <message>
        <source>Queste righe non sono risultati del gioco (tagliate, incomplete o scritte da altri): il registro le salta.</source>
        <translation>These lines are not results of the game (cut off, incomplete or written by others): the register skips them.</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Registro di Tastiella&lt;/b&gt; %1&lt;/p&gt;&lt;p&gt;I risultati di una classe a colpo d&apos;occhio: legge i file DatiLett.csv e DatiLett.txt della cartella del corso senza mai modificarli.&lt;/p&gt;&lt;p&gt;Licenza GPL-3.0 o successiva.&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Tastiella Register&lt;/b&gt; %1&lt;/p&gt;&lt;p&gt;A class&apos;s results at a glance: it reads the files DatiLett.csv and DatiLett.txt of the course folder and never changes them.&lt;/p&gt;&lt;p&gt;Licence GPL-3.0 or later.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Attenzione: esercizi consegnati da più account: %1</source>
        <translation>Warning: exercises dropped by more than one account: %1</translation>
    </message>
    <message>
        <source>&amp;Guida del registro</source>
        <translation>Register &amp;guide</translation>
    </message>
    <message>
        <source>Guida per l&apos;&amp;insegnante (installare, laboratorio, anno scolastico)</source>
        <translation>&amp;Teacher&apos;s guide (installing, the lab, the school year; in Italian)</translation>
    </message>
    <message>
        <source>&amp;Obiettivi…</source>
        <translation>&amp;Targets…</translation>
    </message>
    <message>
        <source>Lezioni della classe senza esercizi per dirlo assente</source>
        <translation>Lessons of the class without exercises before a pupil counts as absent</translation>
    </message>
    <message>
        <source>Una lezione è un giorno in cui la classe ha giocato: le vacanze non contano; 0: non segnalare le assenze</source>
        <translation>A lesson is a day on which the class played: holidays do not count; 0: do not report absences</translation>
    </message>
    <message>
        <source>O&amp;biettivi dell&apos;alunno…</source>
        <translation>Pupil&apos;s tar&amp;gets…</translation>
    </message>
    <message>
        <source>Obiettivi dell&apos;alunno</source>
        <translation>The pupil&apos;s targets</translation>
    </message>
    <message>
        <source>Obiettivo al livello %1: almeno %2 battute al minuto, al massimo %3 errori per esercizio</source>
        <translation>Target at level %1: at least %2 keystrokes per minute, at most %3 errors per exercise</translation>
    </message>
    <message>
        <source>Assente da le&amp;zioni:</source>
        <translation>Absent after lesso&amp;ns:</translation>
    </message>
    <message>
        <source> · esercizio: %1 minuti a settimana</source>
        <translation> · practice: %1 minutes a week</translation>
    </message>
</context>
</TS>
