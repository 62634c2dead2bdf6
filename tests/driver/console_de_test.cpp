// tests/driver/console_de_test.cpp -- the console texts of the German build:
// usage, version, start-up errors, progress, record messages and summary,
// in code page 850 bytes.
#include <gtest/gtest.h>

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
    ASSERT_EQ(l.size(), 26u);
    EXPECT_EQ(l[0], std::string("Syntax: ") + STATMILL_DE_BIN + " [Optionen] [Log Datei]");
    EXPECT_EQ(l[3], "-d        = Zus\x84tzliche Kontrolldaten ausgeben");
    EXPECT_EQ(l[6], "-p        = preserve state (incremental)");
    EXPECT_EQ(l[25], "-U anz    = Stelle die Top 'anz' URLs dar");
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
    r = run_program(STATMILL_DE_BIN, {"-Q", "-S", "-1"}, {GOOD, {}, {}});
    EXPECT_EQ(r.err, "Nicht genug Speicher, Top Sites deaktiviert!\n");
}

TEST(GermanConsole, ProgressRecordMessagesAndSummary)
{
    // Log dates keep the English month names in every build: "Dez" is a bad date.
    const std::string input = "format=x\n" + GOOD + "kaputt\n" + std::string(5000, 'x') + "\n" +
                              "h - - [23/Dez/1998:14:07:59 -0500] \"GET /\" 200 1\n";
    run_result r = run_program(STATMILL_DE_BIN, {"-n", "t", "-i"}, {input, {}, {}});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> l = lines_of(r.out);
    ASSERT_EQ(l.size(), 10u) << r.out;
    EXPECT_EQ(l[1], "Verwende Logdatei STDIN");
    EXPECT_EQ(l[2], "Ich erzeuge Daten in aktuelles Verzeichnis");
    EXPECT_EQ(l[3], "Rechnername f\x81r Bericht ist 't'");
    EXPECT_EQ(l[4], "Ignoriere vorhandene historische Daten...");
    EXPECT_EQ(l[5], "\x9A" "berspringe Netscape Kopf Eintrag");
    EXPECT_EQ(l[6], "Erzeuge Bericht f\x81r Dezember 1998");
    EXPECT_EQ(l[7], "Erzeuge Zusammenfassung");
    EXPECT_EQ(l[8], "Speichere historische Daten...");
    EXPECT_EQ(mask_seconds(l[9]), "5 Eintr\x84ge (1 ignoriert, 3 defekt) in # Sekunden");
    EXPECT_EQ(r.err, "\x9A" "berspringe defekten Eintrag (3)\n"
                     "Fehler: \x9A" "berspringe \x81" "berlangen Eintrag\n"
                     "Fehler: Ignoriere Eintrag (Datum ung\x81ltig)\n");
}

TEST(GermanConsole, NoValidRecords)
{
    run_result r = run_program(STATMILL_DE_BIN, {"-q"}, {"kaputt\n", {}, {}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Keine g\x81ltigen Eintr\x84ge gefunden!\n");
    EXPECT_EQ(r.err, "\x9A" "berspringe defekten Eintrag (1)\n");
}

TEST(GermanConsole, TruncationWarnings)
{
    start_records();
    verbose = 1;
    testing::internal::CaptureStderr();
    feed_line(std::string(64, 'h') + " - - [23/Dec/1998:14:07:59 -0500] \"GET /" +
              std::string(130, 'u') + "\" 200 1 \"" + std::string(1100, 'r') + "\"\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warnung: \x9A" "berlanger Hostname abgeschnitten\n"
              "Warnung: \x9A" "berlanges Request-Feld abgeschnitten\n"
              "Warnung: \x9A" "berlanges Referrer-Feld abgeschnitten\n");
    EXPECT_EQ(t_hit, 1u);
}
