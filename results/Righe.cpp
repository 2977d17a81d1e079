#include "results/Righe.h"

#include "common/Testo.h"

#include <cstdio>

namespace tastiella {
namespace {

constexpr std::string_view kFineRiga = "\r\n";

// A line end inside a name would split a row of the fixed-width table.
std::string senzaFineRiga(std::string byte)
{
    for (char& c : byte)
        if (c == '\r' || c == '\n')
            c = ' ';
    return byte;
}

} // namespace

std::string riempiByte(std::string_view byte, std::size_t n)
{
    std::string out(byte.substr(0, n));
    out.append(n - out.size(), ' ');
    return out;
}

std::string dataOraRiga(const DataOra& q)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", q.mese, q.giorno, q.anno, q.ora,
                  q.minuto, q.secondo);
    return buf;
}

std::string IntestazioneTesto()
{
    std::string r;
    r += riempiByte("Nome alunno ", 25);
    r += riempiByte("Esercizio", 21);
    r += riempiByte("Punti-B/m ", 10);
    r += riempiByte("Errori", 10);
    r += riempiByte(std::string("Data") + "   " + "Ora", 20);
    r += riempiByte("Avanzamento", 5);
    r += kFineRiga;
    return r;
}

std::string RigaTesto(const EsitoEsercizio& e, const DataOra& quando)
{
    std::string r;
    r += riempiByte(senzaFineRiga(utf8ACp1252(e.NomeAlunno)), 25);
    r += riempiByte(senzaFineRiga(utf8ACp1252(e.NomeEsercizio)), 22);
    r += riempiByte("B/m:" + std::to_string(e.battuteMinuto), 9);
    r += riempiByte("Err:" + std::to_string(e.Errori), 10);
    r += riempiByte(dataOraRiga(quando), 20);
    r += riempiByte("Av:" + std::to_string(e.NumFrase), 5);
    r += kFineRiga;
    return r;
}

std::string IntestazioneCsv()
{
    return std::string("Nome alunno;Esercizio;Punti-B/m;Errori;Data;Avanzamento") +
           std::string(kFineRiga);
}

std::string campoCsv(std::string_view byte)
{
    if (byte.find_first_of(";\"\r\n") == std::string_view::npos)
        return std::string(byte);
    std::string out = "\"";
    for (char c : byte) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string campoNomeCsv(std::string_view byte)
{
    if (!byte.empty() && std::string_view("=+-@").find(byte.front()) != std::string_view::npos)
        return campoCsv("'" + std::string(byte));
    return campoCsv(byte);
}

std::string RigaCsv(const EsitoEsercizio& e, const DataOra& quando)
{
    std::string r;
    r += campoNomeCsv(utf8ACp1252(e.NomeAlunno));
    r += ';';
    r += campoCsv(utf8ACp1252(e.NomeEsercizio));
    r += ';';
    r += std::to_string(e.battuteMinuto);
    r += ';';
    r += std::to_string(e.Errori);
    r += ';';
    r += dataOraRiga(quando);
    r += ';';
    r += std::to_string(e.NumFrase);
    r += kFineRiga;
    return r;
}

} // namespace tastiella
