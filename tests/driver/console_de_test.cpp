// tests/driver/console_de_test.cpp -- the console texts of the German build:
// usage, version, start-up errors, progress, record messages and summary,
// in code page 850 bytes under the C locale (as from cron), and in the
// terminal's set under a UTF-8 or ISO 8859-1 locale.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/console_text.h"
#include "record/record_feed.h"
#include "support/run_program.h"

static const std::string GOOD =
    "a.b.de - - [23/Dec/1998:14:07:59 -0500] \"GET / HTTP/1.0\" 200 1043\n";

TEST(GermanConsole, UsageText)
{
    run_result r = run_program(STATMILL_DE_BIN, {"-q", "-h"}, {GOOD, {}, {}});
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> l = lines_of(r.out);
    ASSERT_EQ(l.size(), 30u);
    EXPECT_EQ(l[0], std::string("Syntax: ") + STATMILL_DE_BIN + " [Optionen] [Log Datei ...]");
    EXPECT_EQ(l[3], "-d        = Zus\x84tzliche Kontrolldaten ausgeben");
    EXPECT_EQ(l[6], "-p        = preserve state (incremental)");
    EXPECT_EQ(l[25], "-U anz    = Stelle die Top 'anz' URLs dar");
    EXPECT_EQ(l[26], "-L datei  = L\x84nder numerischer Adressen aus Datenbank 'datei' (oder auto)");
    EXPECT_EQ(l[27], "-j anz    = Verwende 'anz' Threads (0: Prozessoren - 2, mind. 3, h\x94" "chstens 8)");
    EXPECT_EQ(l[28], "-F format = Log-Format: auto, ein fertiges (combined, w3c, caddy ...) oder eine Formatangabe");
    EXPECT_EQ(l[29], "-J        = Zahlen auch als JSON schreiben (usage_JJJJMM.json, index.json)");
}

TEST(GermanConsole, LocationDatabaseThatCannotBeUsed)
{
    run_result r = run_program(STATMILL_DE_BIN, {"-q", "-L", "fehlt.db"}, {GOOD, {}, {}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Fehler: Kann Standort-Datenbank nicht \x94" "ffnen; L\x84nder nur aus Rechnernamen: fehlt.db\n");
}

TEST(GermanConsole, VersionNamesLanguage)
{
    run_result r = run_program(STATMILL_DE_BIN, {"-v"}, {GOOD, {}, {}});
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> l = lines_of(r.out);
    ASSERT_EQ(l.size(), 3u) << r.out;
    EXPECT_EQ(mask_console(l[0]), "Statmill V1.20-11 (#) German");
    EXPECT_NE(l[1], "");
    EXPECT_EQ(l[2], "");
}

TEST(GermanConsole, StartUpErrors)
{
    run_result r = run_program(STATMILL_DE_BIN, {"-Q", "weg.log"}, {GOOD, {}, {}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Fehler: Ich kann die Logdatei nicht \x94" "ffnen weg.log\n");
    r = run_program(STATMILL_DE_BIN, {"-Q", "-o", "weg"}, {GOOD, {}, {}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Fehler: Ich kann das Verzeichniss nicht wechseln weg\n");
    const std::string bin = STATMILL_DE_BIN;
    const std::string hint = "Die Optionen zeigt '" + bin + " -h'\n";
    r = run_program(STATMILL_DE_BIN, {"-Q", "-S", "-1"}, {GOOD, {}, {}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, bin + ": ung\x81ltige Zahl f\x81r -S -1 (0-100000)\n" + hint);
    r = run_program(STATMILL_DE_BIN, {"-x"}, {GOOD, {}, {}});
    EXPECT_EQ(r.err, bin + ": unbekannte Option -x\n" + hint);
    r = run_program(STATMILL_DE_BIN, {"-o"}, {GOOD, {}, {}});
    EXPECT_EQ(r.err, bin + ": fehlendes Argument f\x81r -o\n" + hint);
}

TEST(GermanConsole, ProgressRecordMessagesAndSummary)
{
    // Log dates keep the English month names in every build: "Dez" is a bad date.
    const std::string input = "format=x\n" + GOOD + "kaputt\n" + std::string(5000, 'x') + "\n" +
                              "h - - [23/Dez/1998:14:07:59 -0500] \"GET /\" 200 1\n";
    run_result r = run_program(STATMILL_DE_BIN, {"-n", "t", "-i"}, {input, {}, {}});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> l = lines_of(r.out);
    ASSERT_EQ(l.size(), 11u) << r.out;
    EXPECT_EQ(l[1], "Verwende Logdatei STDIN");
    EXPECT_EQ(l[2], "Ich erzeuge Daten in aktuelles Verzeichnis");
    EXPECT_EQ(l[3], "Rechnername f\x81r Bericht ist 't'");
    EXPECT_EQ(l[4], "Ignoriere vorhandene historische Daten...");
    EXPECT_EQ(l[5], "Log-Format: clf");
    EXPECT_EQ(l[6], "\x9A" "berspringe Netscape Kopf Eintrag");
    EXPECT_EQ(l[7], "Erzeuge Bericht f\x81r Dezember 1998");
    EXPECT_EQ(l[8], "Erzeuge Zusammenfassung");
    EXPECT_EQ(l[9], "Speichere historische Daten...");
    EXPECT_EQ(mask_seconds(l[10]), "5 Eintr\x84ge (1 ignoriert, 3 defekt) in # Sekunden");
    EXPECT_EQ(r.err, "\x9A" "berspringe defekten Eintrag (STDIN:3)\n"
                     "Fehler: \x9A" "berspringe \x81" "berlangen Eintrag (STDIN:4)\n"
                     "Fehler: Ignoriere Eintrag (Datum ung\x81ltig) (STDIN:5)\n");
}

TEST(GermanConsole, NoValidRecords)
{
    run_result r = run_program(STATMILL_DE_BIN, {"-q"}, {"kaputt\n", {}, {}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Keine g\x81ltigen Eintr\x84ge gefunden!\n");
    // A log none of whose first lines is a record is refused with one error.
    EXPECT_EQ(r.err, "Fehler: Keine der ersten Zeilen von STDIN ist ein Eintrag im Log-Format "
                     "combined\n  Eine Zeile dieses Formats: 203.0.113.9 - - [10/Oct/2023:13:55:36 "
                     "+0200] \"GET /index.html HTTP/1.1\" 200 2326 \"https://www.example.com/"
                     "start.html\" \"Mozilla/5.0 (X11; Linux x86_64)\"\n  Die erste Zeile, die "
                     "keiner ist, Zeile 1: kaputt\n");
    // Ten messages of a kind at most, then how many there were.
    std::string twelve = GOOD;
    for (int i = 0; i < 12; i++)
        twelve += "kaputt\n";
    r = run_program(STATMILL_DE_BIN, {"-i"}, {twelve, {}, {}});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> l = lines_of(r.err);
    ASSERT_EQ(l.size(), 11u) << r.err;
    EXPECT_EQ(l[9], "\x9A" "berspringe defekten Eintrag (STDIN:11)");
    EXPECT_EQ(l[10], "\x9A" "berspringe defekten Eintrag: 12 insgesamt, 10 gezeigt");
}

TEST(GermanConsole, TruncationWarnings)
{
    start_records();
    verbose = 2;
    testing::internal::CaptureStderr();
    feed_line(std::string(64, 'h') + " - - [23/Dec/1998:14:07:59 -0500] \"GET /" +
              std::string(130, 'u') + "\" 200 1 \"" + std::string(1100, 'r') + "\"\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warnung: \x9A" "berlanger Hostname abgeschnitten (test.log:1)\n"
              "Warnung: \x9A" "berlanges Request-Feld abgeschnitten (test.log:1)\n"
              "Warnung: \x9A" "berlanges Referrer-Feld abgeschnitten (test.log:1)\n");
    EXPECT_EQ(t_hit, 1u);
}

namespace {

using env_list = std::vector<std::pair<std::string, std::string>>;

// The forms of the umlauts the catalogue uses in one character set.
struct umlauts {
    std::string ae, oe, ue, Ue;
};
const umlauts cp850 = {"\x84", "\x94", "\x81", "\x9A"};
const umlauts utf8 = {"\xC3\xA4", "\xC3\xB6", "\xC3\xBC", "\xC3\x9C"};
const umlauts latin1 = {"\xE4", "\xF6", "\xFC", "\xDC"};

// A log with one good record and one bad line that holds a code page 850
// byte and a UTF-8 letter: echoed with -d, it must come out as it is.
const std::string bad_line = "kaputt \x84 caf\xC3\xA9";

// Runs the German build three ways in the environment env and checks each
// text against the umlauts u: the usage text, a log that cannot be opened
// (its UTF-8 name stays as it is), and a run with a bad line echoed by -d.
void expect_console_in(const env_list &env, const umlauts &u)
{
    run_options opt{GOOD + bad_line + "\n", env, {}};
    run_result r = run_program(STATMILL_DE_BIN, {"-h"}, opt);
    std::vector<std::string> l = lines_of(r.out);
    ASSERT_EQ(l.size(), 30u);
    EXPECT_EQ(l[3], "-d        = Zus" + u.ae + "tzliche Kontrolldaten ausgeben");
    EXPECT_EQ(l[26], "-L datei  = L" + u.ae + "nder numerischer Adressen aus Datenbank 'datei' (oder auto)");
    EXPECT_EQ(l[27], "-j anz    = Verwende 'anz' Threads (0: Prozessoren - 2, mind. 3, h" + u.oe +
                         "chstens 8)");
    EXPECT_EQ(l[7], "-q        = Unterd" + u.ue + "ckte Statusmeldungen");
    EXPECT_EQ(l[15], "-t name   = " + u.Ue + "berschrift 'name'");

    r = run_program(STATMILL_DE_BIN, {"-Q", "f\xC3\xBCr.log"}, opt);
    EXPECT_EQ(r.err, "Fehler: Ich kann die Logdatei nicht " + u.oe + "ffnen f\xC3\xBCr.log\n");

    r = run_program(STATMILL_DE_BIN, {"-d", "-n", "t", "-i"}, opt);
    EXPECT_EQ(r.status, 0);
    l = lines_of(r.out);
    ASSERT_EQ(l.size(), 10u) << r.out;
    EXPECT_EQ(l[3], "Rechnername f" + u.ue + "r Bericht ist 't'");
    EXPECT_EQ(l[4], "Ignoriere vorhandene historische Daten...");
    EXPECT_EQ(l[5], "Log-Format: clf");
    EXPECT_EQ(l[6], "Erzeuge Bericht f" + u.ue + "r Dezember 1998");
    // LC_NUMERIC stays C: the seconds keep their decimal point.
    EXPECT_EQ(mask_seconds(l[9]), "2 Eintr" + u.ae + "ge (1 defekt) in # Sekunden");
    EXPECT_EQ(r.err, u.Ue + "berspringe defekten Eintrag (STDIN:2):\n" + bad_line + "\n\n");
}

// A locale made with localedef in dir, found there through LOCPATH; false
// when this system has no locale sources (Debian's locales package).
bool make_locale(const std::string &dir, const char *source, const char *charmap,
                 const std::string &name)
{
    std::string cmd = "localedef -i " + std::string(source) + " -f " + charmap + " " + dir +
                      "/" + name + " >/dev/null 2>&1";
    int st = system(cmd.c_str());
    // localedef warns with status 1 and still writes the locale.
    return st != -1 && WIFEXITED(st) && WEXITSTATUS(st) <= 1 &&
           !read_file(dir + "/" + name + "/LC_CTYPE").empty();
}

}  // namespace

// The C locale is what cron gives: the catalogue's own bytes, as before.
// A UTF-8 locale, however the environment names it, gets UTF-8.
TEST(GermanConsole, FollowsTheLocalesCharacterSet)
{
    static const struct {
        const char *name;
        env_list env;
        const umlauts *want;
    } cases[] = {
        {"C", {{"LC_ALL", "C"}}, &cp850},
        {"POSIX", {{"LC_ALL", "POSIX"}}, &cp850},
        {"LC_ALL C.UTF-8", {{"LC_ALL", "C.UTF-8"}}, &utf8},
        {"LANG C.UTF-8", {{"LC_ALL", ""}, {"LANG", "C.UTF-8"}}, &utf8},
        {"LC_CTYPE C.UTF-8", {{"LC_ALL", ""}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}}, &utf8},
        {"LC_CTYPE C over LANG", {{"LC_ALL", ""}, {"LC_CTYPE", "C"}, {"LANG", "C.UTF-8"}}, &cp850},
        {"not installed", {{"LC_ALL", "xx_NOWHERE.UTF-8"}}, &cp850},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expect_console_in(c.env, *c.want);
    }
}

// ISO 8859-1 terminals get Latin-1 bytes. A German UTF-8 locale changes the
// set only: its decimal comma does not reach the run summary.
TEST(GermanConsole, FollowsLatin1AndKeepsNumbersInAGermanLocale)
{
    temp_dir locales;
    if (!make_locale(locales.path, "de_DE", "ISO-8859-1", "de_DE.ISO-8859-1") ||
        !make_locale(locales.path, "de_DE", "UTF-8", "de_DE.UTF-8"))
        GTEST_SKIP() << "localedef cannot make de_DE locales here (Debian package locales)";
    {
        SCOPED_TRACE("de_DE.ISO-8859-1");
        expect_console_in({{"LOCPATH", locales.path}, {"LC_ALL", "de_DE.ISO-8859-1"}}, latin1);
    }
    {
        SCOPED_TRACE("de_DE.UTF-8");
        expect_console_in({{"LOCPATH", locales.path}, {"LC_ALL", "de_DE.UTF-8"}}, utf8);
    }
}

// The messages of daily runs: a log gone on from where a run stopped, a
// damaged state file set aside, and the lock held by another run.
TEST(GermanConsole, DailyRunMessages)
{
    temp_dir t;
    std::string dir = t.path + "/work";
    run_options opt;
    opt.files["access.log"] = GOOD;
    run_result first = run_in(dir, STATMILL_DE_BIN, {"-p", "-q", "access.log"}, opt);
    ASSERT_EQ(first.status, 0) << first.err;
    run_result again = run_in(dir, STATMILL_DE_BIN, {"-p", "access.log"});
    EXPECT_NE(again.out.find("Schon gez\x84hlte Zeilen \x81" "bersprungen: 1, access.log\n"),
              std::string::npos)
        << again.out;

    write_file(dir + "/statmill.current", "kaputt\n");
    run_result bad = run_in(dir, STATMILL_DE_BIN, {"-p", "-Q", "access.log"});
    EXPECT_EQ(bad.status, 4);
    EXPECT_EQ(bad.err, "Fehler: Besch\x84" "digte Zustandsdatei, nicht verwendet: "
                       "statmill.current, Zeile 1\n"
                       "Der Monat beginnt neu; die besch\x84" "digte Datei bleibt erhalten als "
                       "statmill.current.bad\n");

    int fd = open((dir + "/statmill.lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    run_result busy = run_in(dir, STATMILL_DE_BIN, {"-Q", "access.log"});
    close(fd);
    EXPECT_EQ(busy.status, 2);
    EXPECT_EQ(busy.err, "Fehler: Ein anderer Lauf benutzt das Ausgabeverzeichnis, nichts getan: "
                        "aktuelles Verzeichnis\n");
}

// A log whose dates jump back more than an hour is told once, with its line.
TEST(GermanConsole, LogThatGoesBackInTime)
{
    run_options opt;
    opt.files["access.log"] = GOOD + "a - - [23/Dec/1998:12:00:00 -0500] \"GET /\" 200 1\n" + GOOD +
                              "b - - [23/Dec/1998:11:00:00 -0500] \"GET /\" 200 1\n";
    temp_dir t;
    run_result r = run_in(t.path + "/work", STATMILL_DE_BIN, {"-q", "access.log"}, opt);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Warnung: Logdatei geht mehr als eine Stunde in der Zeit zur\x81" "ck: "
                     "access.log, Zeile 2\n");
}

// What a run says, even with -Q, about records, history and state it
// cannot use: records of an earlier month left out, damaged rows of the
// history, a month not written whole, a state that cannot be read.
TEST(GermanConsole, MessagesOfThingsNotUsed)
{
    temp_dir t;
    std::string dir = t.path + "/work";
    run_options opt;
    opt.files["access.log"] = GOOD + "a - - [02/Jan/1999:10:00:00 -0500] \"GET /\" 200 1\n" + GOOD;
    opt.files["statmill.hist"] = "1 1999 7\n";
    run_result r = run_in(dir, STATMILL_DE_BIN, {"-p", "-Q", "access.log"}, opt);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err,
              "Fehler: Ignoriere ung\x81ltigen historischen Eintrag (mth=1): statmill.hist, Zeile 1\n"
              "Die \x81" "brigen Zeilen werden verwendet; die besch\x84" "digte Datei bleibt erhalten "
              "als statmill.hist.bad\n"
              "Warnung: Eintr\x84ge eines fr\x81heren Monats ausgelassen: 1, der erste in access.log, "
              "Zeile 3 (der gez\x84hlte Monat: Januar 1999)\n");

    dir = t.path + "/other";
    opt.files.clear();
    opt.files["access.log"] = GOOD;
    ASSERT_EQ(run_in(dir, STATMILL_DE_BIN, {"-p", "-Q", "access.log"}, opt).status, 0);
    remove((dir + "/usage_1298.html").c_str());
    mkdir((dir + "/usage_1298.html").c_str(), 0755);  // December's page cannot be written
    opt.files["more.log"] = "b - - [03/Jan/1999:10:00:00 -0500] \"GET /\" 200 1\n";
    run_result held = run_in(dir, STATMILL_DE_BIN, {"-p", "-Q", "more.log"}, opt);
    EXPECT_EQ(held.status, 3);
    EXPECT_EQ(held.err, "Fehler: Ein in diesem Lauf abgeschlossener Monat konnte nicht "
                        "vollst\x84ndig geschrieben werden; der Zustand wird nicht gespeichert, "
                        "damit der n\x84" "chste Lauf diese Zeilen noch einmal liest\n");

    remove((dir + "/statmill.current").c_str());
    mkdir((dir + "/statmill.current").c_str(), 0755);
    run_result unread = run_in(dir, STATMILL_DE_BIN, {"-p", "-Q", "more.log"});
    EXPECT_EQ(unread.status, 3);
    EXPECT_EQ(unread.err, "Fehler: Keine normale Datei, nicht angefasst: statmill.current\n"
                          "Fehler: Datei nicht lesbar, daher wird nichts getan: statmill.current\n");
}
