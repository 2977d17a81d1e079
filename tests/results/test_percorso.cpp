// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Percorso.h"
#include "tests/support/CartellaTemporanea.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>

namespace tastiella {
namespace {

using test::CartellaTemporanea;
using test::leggiTutto;
using test::scriviTutto;

// With no percorso.txt in the working folder, CreaPercorso writes one default line. The expected
// text is nineteen bytes: the seventeen-character Windows-style folder, with its two single
// backslashes, followed by carriage return and line feed.
TEST(CreaPercorso, WritesTheDefaultLineWhenMissing)
{
    CartellaTemporanea lavoro;
    CreaPercorso(lavoro.percorso());
    const std::string atteso("C:\\CorsoComputer\\\r\n");
    EXPECT_EQ(leggiTutto(lavoro.percorso() / "percorso.txt"), atteso);
    // Pinning the size checks the escapes: each "\\" is one byte in the file, so a mistyped escape
    // would change the count.
    EXPECT_EQ(atteso.size(), 19u);
    // The course folder itself is never created.
    EXPECT_FALSE(std::filesystem::exists(lavoro.percorso() / "C:"));
}

// Runs once per existing content below and checks that CreaPercorso leaves the file exactly as it
// found it, including an empty file.
class CreaPercorsoEsistente : public ::testing::TestWithParam<std::string> {};

TEST_P(CreaPercorsoEsistente, LeavesAnExistingFileByteForByte)
{
    CartellaTemporanea lavoro;
    const auto file = lavoro.percorso() / "percorso.txt";
    scriviTutto(file, GetParam());
    CreaPercorso(lavoro.percorso());
    EXPECT_EQ(leggiTutto(file), GetParam());
}

// The last value is built with an explicit length of 6 so that the embedded NUL and the byte after
// it stay in the string. Built from a plain C string, it would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(Contenuti, CreaPercorsoEsistente,
                         ::testing::Values(std::string(), std::string("/srv/corso/"),
                                           std::string("D:\\Classe\\\r\nseconda riga\r\n"),
                                           std::string("\xEF\xBB\xBF\xE0\0x", 6)));

TEST(CreaPercorso, InAReadOnlyFolderIsSilentlySkipped)
{
    // Root ignores directory write permission, so the file would be created and the expectation
    // below would fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    CartellaTemporanea lavoro;
    // Leaves the owner only read and search rights, so creating percorso.txt fails. CreaPercorso
    // must absorb that failure instead of throwing.
    std::filesystem::permissions(lavoro.percorso(), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_exec);
    EXPECT_NO_THROW(CreaPercorso(lavoro.percorso()));
    EXPECT_FALSE(std::filesystem::exists(lavoro.percorso() / "percorso.txt"));
}

TEST(CreaPercorso, NeverFollowsALinkByThatName)
{
    CartellaTemporanea lavoro;
    // The link points at a name that does not exist yet. Opening percorso.txt while following
    // links would create altrove.txt through it.
    std::filesystem::create_symlink(lavoro.percorso() / "altrove.txt",
                                    lavoro.percorso() / "percorso.txt");
    CreaPercorso(lavoro.percorso());
    EXPECT_FALSE(std::filesystem::exists(lavoro.percorso() / "altrove.txt"));
}

// One reading case: nome labels the test, contenuto decides whether a file is written at all, and
// prefisso is what LeggiPercorso must return.
struct CasoLettura {
    const char* nome;
    std::optional<std::string> contenuto; // nothing: no file at all
    std::string prefisso;
};

// Makes gtest print only the case name in failure messages, instead of the raw bytes of the
// parameter.
void PrintTo(const CasoLettura& c, std::ostream* os)
{
    *os << c.nome;
}

class LeggiPercorsoTest : public ::testing::TestWithParam<CasoLettura> {};

TEST_P(LeggiPercorsoTest, ReadsTheFirstLineAsText)
{
    CartellaTemporanea lavoro;
    if (GetParam().contenuto)
        scriviTutto(lavoro.percorso() / "percorso.txt", *GetParam().contenuto);
    EXPECT_EQ(LeggiPercorso(lavoro.percorso()), GetParam().prefisso);
}

// The cases cover: CR LF, LF alone or no line end; only the first line counts, even when it is
// empty; spaces are kept; single-byte Windows-1252 text comes back converted to UTF-8; a UTF-8
// byte-order mark is dropped; UTF-16 is read in either byte order, with or without a mark. The
// lambda turns each nome into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Casi, LeggiPercorsoTest,
    ::testing::Values(
        CasoLettura{"Missing", std::nullopt, ""}, CasoLettura{"Empty", "", ""},
        CasoLettura{"CrLf", "/srv/corso/\r\naltro\r\n", "/srv/corso/"},
        CasoLettura{"LineFeedOnly", "/srv/corso/\naltro", "/srv/corso/"},
        CasoLettura{"NoLineEnd", "/srv/corso/", "/srv/corso/"},
        CasoLettura{"EmptyFirstLine", "\r\n/srv/corso/\r\n", ""},
        // Used as read: spaces are part of the name.
        CasoLettura{"NotTrimmed", " corso /\r\n", " corso /"},
        CasoLettura{"Utf8", "/srv/Classe 3\xC2\xAA \xC3\xA0/\r\n",
                    "/srv/Classe 3\xC2\xAA \xC3\xA0/"},
        CasoLettura{"Windows1252", "/srv/Classe 3\xAA \xE0/\r\n",
                    "/srv/Classe 3\xC2\xAA \xC3\xA0/"},
        CasoLettura{"Utf8WithByteOrderMark", "\xEF\xBB\xBF/srv/corso/\r\n", "/srv/corso/"},
        CasoLettura{"LongLineWithoutEnd", std::string(10000, 'a'), std::string(10000, 'a')},
        // Saved as "Unicode" by a Windows editor: UTF-16 with its byte-order mark.
        CasoLettura{"Utf16LittleEndian",
                    std::string("\xFF\xFE/\0s\0r\0v\0/\0\xE0\0/\0\r\0\n\0x\0", 22),
                    "/srv/\xC3\xA0/"},
        CasoLettura{"Utf16BigEndian", std::string("\xFE\xFF\0/\0s\0r\0v\0/\0\xE0\0/\0\r\0\n", 20),
                    "/srv/\xC3\xA0/"},
        // The same without the byte-order mark, as some scripts save it.
        CasoLettura{"Utf16LittleEndianWithoutMark",
                    std::string("/\0s\0r\0v\0/\0\xE0\0/\0\r\0\n\0", 18), "/srv/\xC3\xA0/"},
        CasoLettura{"Utf16BigEndianWithoutMark", std::string("\0/\0s\0r\0v\0/\0\xE0\0/", 14),
                    "/srv/\xC3\xA0/"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Names are matched without regard to letter case: a teacher's own
// "Percorso.txt" is the configuration file, not a reason to make another.
class PercorsoMaiuscole : public ::testing::TestWithParam<const char*> {};

// A differently cased name counts as the configuration file: CreaPercorso keeps it, writes no
// lowercase copy, and LeggiPercorso reads its first line.
TEST_P(PercorsoMaiuscole, IsTheConfigurationFile)
{
    CartellaTemporanea lavoro;
    scriviTutto(lavoro.percorso() / GetParam(), "/srv/corso/\r\n");
    CreaPercorso(lavoro.percorso());
    EXPECT_EQ(leggiTutto(lavoro.percorso() / GetParam()), "/srv/corso/\r\n");
    EXPECT_FALSE(std::filesystem::exists(lavoro.percorso() / "percorso.txt"));
    EXPECT_EQ(LeggiPercorso(lavoro.percorso()), "/srv/corso/");
}

INSTANTIATE_TEST_SUITE_P(Nomi, PercorsoMaiuscole,
                         ::testing::Values("Percorso.txt", "PERCORSO.TXT"));

TEST(LeggiPercorso, AFolderByThatNameGivesNoPrefix)
{
    CartellaTemporanea lavoro;
    // A directory under the expected name is treated like a missing file, so the prefix is empty.
    std::filesystem::create_directory(lavoro.percorso() / "percorso.txt");
    EXPECT_EQ(LeggiPercorso(lavoro.percorso()), "");
}

struct CasoFile {
    const char* nome;
    std::string prefisso;
    // The test joins relativo to /lavoro with operator/ to build the expected path.
    std::string relativo; // expected path, relative to the working folder
};

void PrintTo(const CasoFile& c, std::ostream* os)
{
    *os << c.nome;
}

class FileNelCorsoTest : public ::testing::TestWithParam<CasoFile> {};

// FileNelCorso concatenates the prefix and the file name as text, then resolves the result against
// the working folder. For example, "corso" gives "corsoDatiLett.txt", an absolute prefix replaces
// /lavoro, and "C:\CorsoComputer\" becomes "/lavoro/C:/CorsoComputer/DatiLett.txt".
TEST_P(FileNelCorsoTest, JoinsPlainly)
{
    const std::filesystem::path lavoro = "/lavoro";
    const auto file = FileNelCorso(lavoro, GetParam().prefisso, "DatiLett.txt");
    ASSERT_TRUE(file.has_value());
    // Comparing strings rather than paths makes any difference in separators or doubled slashes
    // fail the test.
    EXPECT_EQ(file->string(), (lavoro / GetParam().relativo).string());
}

INSTANTIATE_TEST_SUITE_P(
    Casi, FileNelCorsoTest,
    ::testing::Values(CasoFile{"Empty", "", "DatiLett.txt"},
                      CasoFile{"Relative", "corso/", "corso/DatiLett.txt"},
                      CasoFile{"NoFinalSeparator", "corso", "corsoDatiLett.txt"},
                      CasoFile{"Absolute", "/srv/corso/", "/srv/corso/DatiLett.txt"},
                      CasoFile{"BackslashIsASeparator", "C:\\CorsoComputer\\",
                               "C:/CorsoComputer/DatiLett.txt"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Where the rows go, from the working folder's line, the system-wide one
// and the pupil's own course folder.
struct CasoPrefisso {
    const char* nome;
    std::optional<std::string> lavoro;  // the working folder's percorso.txt
    std::optional<std::string> sistema; // /etc/tastiella/percorso.txt
    std::string prefisso;               // "@" is the pupil's own course folder
};

void PrintTo(const CasoPrefisso& c, std::ostream* os)
{
    *os << c.nome;
}

class PrefissoCorsoTest : public ::testing::TestWithParam<CasoPrefisso> {};

// Both the system line and the pupil's folder live under the temporary folder altrove, so the test
// never touches the real system paths.
TEST_P(PrefissoCorsoTest, FollowsTheWorkingFolderThenTheSystemThenThePupil)
{
    CartellaTemporanea lavoro, altrove;
    const CartelleCorso cartelle{altrove.percorso() / "etc" / "percorso.txt",
                                 altrove.percorso() / "dati" / "CorsoComputer"};
    // Only the parent of the system file is created. corsoLocale is left absent so the last
    // expectation can tell whether PrefissoCorso made it.
    std::filesystem::create_directories(cartelle.percorsoSistema.parent_path());
    if (GetParam().lavoro)
        scriviTutto(lavoro.percorso() / "percorso.txt", *GetParam().lavoro);
    if (GetParam().sistema)
        scriviTutto(cartelle.percorsoSistema, *GetParam().sistema);
    std::string atteso = GetParam().prefisso;
    // "@" can only be expanded here, because corsoLocale depends on the temporary folder created
    // for this run. The expected value is that folder with a trailing slash.
    if (atteso == "@")
        atteso = cartelle.corsoLocale.string() + "/";
    EXPECT_EQ(PrefissoCorso(lavoro.percorso(), cartelle), atteso);
    // The pupil's own folder is made when it is the one used.
    EXPECT_EQ(std::filesystem::is_directory(cartelle.corsoLocale), GetParam().prefisso == "@");
}

// Precedence as the cases show it: a usable working-folder line wins, then the system line, then
// nothing (an empty prefix). A Windows-style line, with a drive letter or backslashes, is passed
// over. When the system line is missing or also Windows-style, the pupil's own folder is used
// instead. A UTF-16 system file is decoded to text.
INSTANTIATE_TEST_SUITE_P(
    Casi, PrefissoCorsoTest,
    ::testing::Values(
        CasoPrefisso{"WorkingFolderWins", "/srv/classe/\r\n", "/srv/lab/\r\n", "/srv/classe/"},
        CasoPrefisso{"MissingFileTakesTheSystemLine", std::nullopt, "/srv/lab/\r\n", "/srv/lab/"},
        CasoPrefisso{"MissingEverywhereIsTheWorkingFolder", std::nullopt, std::nullopt, ""},
        CasoPrefisso{"WindowsDefaultTakesTheSystemLine", "C:\\CorsoComputer\\\r\n", "/srv/lab/\r\n",
                     "/srv/lab/"},
        CasoPrefisso{"WindowsDefaultWithoutSystemLineIsThePupilsFolder", "C:\\CorsoComputer\\\r\n",
                     std::nullopt, "@"},
        CasoPrefisso{"WindowsPathInBothIsThePupilsFolder", "d:/Classe/\r\n", "C:\\Lab\\", "@"},
        CasoPrefisso{"SystemLineInUtf16", "C:\\CorsoComputer\\\r\n",
                     std::string("\xFF\xFE/\0l\0a\0b\0/\0", 12), "/lab/"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(FileNelCorso, APrefixWithANulNamesNothing)
{
    // The prefix is built with explicit length 7 so the NUL stays inside it. FileNelCorso must
    // then return no path, rather than one silently cut at the NUL.
    EXPECT_FALSE(FileNelCorso("/lavoro", std::string("cor\0so/", 7), "DatiLett.txt").has_value());
}

} // namespace
} // namespace tastiella
