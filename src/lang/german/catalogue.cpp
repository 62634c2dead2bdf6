// lang/german/catalogue.cpp -- the German message catalogue.
// German texts are bytes of code page 850, written as escapes so that no
// editor re-encodes them: \x84 is a-umlaut, \x94 o-umlaut, \x81 u-umlaut,
// \x9A capital U-umlaut. A literal is split where a hex digit follows an escape.
#include "lang/lang.h"

// Supplies the German wording of a log statistics program as constant strings: console messages,
// report headings, number signs and units, help lines, month names and response code descriptions.
// No code runs here. Single texts are reached by name and table rows by position, so a text can be
// reworded freely while its name or row must stay. Many texts are fragments that read on into a
// number, file name or month, which fixes their grammar and word order. In C++ a const at file
// scope is private to its file unless first declared extern, so the include has to stay above the
// definitions.
const char *const language = "German";

// This and the next few words start in lower case or stand bare, without punctuation, because they
// are pieces of a line around numbers, as in "500 Einträge" or "in 2 Sekunden". A full stop or
// colon added here would land in the middle of such a line.
const char *const msg_records = "Eintr\x84ge";
const char *const msg_ignored = "ignoriert";
const char *const msg_bad = "defekt";
const char *const msg_in = "in";
const char *const msg_seconds = "Sekunden";
// A \x escape takes in every hex digit that follows it. Written in one piece, \x94ffnen would be
// read as the single escape \x94ff, too large for a char. Neighbouring literals are joined only
// after their escapes are converted, so the split adds nothing to the text. In msg_hostname no
// split is needed, since the r after \x81 is not a hex digit.
const char *const msg_log_err = "Fehler: Ich kann die Logdatei nicht \x94" "ffnen";
const char *const msg_log_use = "Verwende Logdatei";
const char *const msg_dir_err = "Fehler: Ich kann das Verzeichniss nicht wechseln";
const char *const msg_dir_use = "Ich erzeuge Daten in";
const char *const msg_cur_dir = "aktuelles Verzeichnis";
const char *const msg_hostname = "Rechnername f\x81r Bericht ist";
const char *const msg_ign_hist = "Ignoriere vorhandene historische Daten...";
const char *const msg_no_hist = "Datei mit historischen Daten nicht gefunden...";
const char *const msg_get_hist = "Lese Datei mit historischen Daten...";
const char *const msg_put_hist = "Speichere historische Daten...";
const char *const msg_hist_err = "Fehler: Kann Datei mit historischen Daten nicht schreiben";
const char *const msg_bad_hist = "Fehler: Ignoriere ung\x81ltigen historischen Eintrag";
const char *const msg_bad_conf = "Fehler: Kann Konfigurations-Datei nicht lesen";
const char *const msg_bad_key = "Warnung: Unbekanntes Schl\x81sselwort";
// Two outcomes are worded differently here and must stay apart: a value that is too long or absent
// drops the line, while an invalid one in msg_bad_val leaves the setting as it was.
const char *const msg_big_val = "Warnung: Wert zu lang, Zeile ignoriert";
const char *const msg_bad_val = "Warnung: Ung\x81ltiger Wert, Einstellung bleibt:";
const char *const msg_no_val = "Warnung: Kein Wert, Zeile ignoriert:";
const char *const msg_bad_opt = "unbekannte Option";
const char *const msg_no_arg = "fehlendes Argument f\x81r";
const char *const msg_bad_num = "ung\x81ltige Zahl f\x81r";
// The sentence ends on its verb, so what shows the options has to follow it, for instance a
// command with -h. The two texts above end in "für" in the same way and need the option name after
// them.
const char *const msg_try_help = "Die Optionen zeigt";
// "davor" refers to the place where reading stopped: the reports hold only the entries before it.
// The closing colon calls for a detail after the text.
const char *const msg_log_damaged = "Fehler: Logdatei konnte nicht bis zum Ende gelesen werden; die Berichte enthalten nur die Eintr\x84ge davor:";
const char *const msg_prog_read = "gelesen";
const char *const msg_prog_rate = "Zeilen/s";
// The unit comes first in this text, so the number belongs directly before it: 40 gives "40 s
// verbleibend".
const char *const msg_prog_left = "s verbleibend";
const char *const msg_geo_use = "Verwende Standort-Datenbank";
// This text and the next two share the ending that countries now come from host names only, which
// tells the user that the run goes on with less data. They close with a colon to introduce a
// detail; msg_geo_none has no colon because no database was found that could be named.
const char *const msg_geo_open = "Fehler: Kann Standort-Datenbank nicht \x94" "ffnen; L\x84nder nur aus Rechnernamen:";
const char *const msg_geo_fmt = "Fehler: Keine Standort-Datenbank (libloc oder MaxMind DB); L\x84nder nur aus Rechnernamen:";
// Both cases of the escape rule meet in one text: "Besch\x84" is split because d is a hex digit,
// "L\x84nder" is not because n is none. Check the letter after the escape whenever a word is
// changed.
const char *const msg_geo_bad = "Fehler: Besch\x84" "digte Standort-Datenbank; L\x84nder nur aus Rechnernamen:";
const char *const msg_geo_none = "Warnung: Keine Standort-Datenbank an den \x81" "blichen Orten; L\x84nder nur aus Rechnernamen";
const char *const msg_bad_date = "Fehler: Ignoriere Eintrag (Datum ung\x81ltig)";
const char *const msg_ign_nscp = "\x9A" "berspringe Netscape Kopf Eintrag";
const char *const msg_bad_rec = "\x9A" "berspringe defekten Eintrag";
const char *const msg_no_vrec = "Keine g\x81ltigen Eintr\x84ge gefunden!";
const char *const msg_gen_rpt = "Erzeuge Bericht f\x81r";
const char *const msg_gen_sum = "Erzeuge Zusammenfassung";
const char *const msg_get_data = "Lese Daten vom letzten Programmlauf...";
const char *const msg_put_data = "Sichere Daten des aktuellen Programmlaufes...";
const char *const msg_no_data = "Daten des letzten Programmlaufes nicht gefunden...";
const char *const msg_data_err = "Fehler: Kann Daten des letzten Programmlaufes nicht sichern";
// The messages from here to msg_nomem_trb announce that a whole table is switched off for want of
// memory. Those from msg_nomem_dh to msg_nomem_k report only that one entry is skipped.
const char *const msg_nomem_ts = "Nicht genug Speicher, Top Sites deaktiviert!";
const char *const msg_nomem_tr = "Nicht genug Speicher, Top Referrers deaktiviert!";
const char *const msg_nomem_tu = "Nicht genug Speicher, Top URLs deaktiviert!";
const char *const msg_nomem_tc = "Nicht genug Speicher, Top Countries deaktiviert!";
const char *const msg_nomem_ta = "Nicht genug Speicher, Top User Agents deaktiviert!";
const char *const msg_nomem_tnf = "Nicht genug Speicher, Top Not Found deaktiviert!";
const char *const msg_nomem_tb = "Nicht genug Speicher, Top Browsers deaktiviert!";
const char *const msg_nomem_tos = "Nicht genug Speicher, Top Operating Systems deaktiviert!";
const char *const msg_nomem_trb = "Nicht genug Speicher, Top Robots deaktiviert!";
const char *const msg_no_rules = "Fehler: Kann Regeln f\x81r Anwenderprogramme nicht \x94" "ffnen, keine Tabellen der Browser, Betriebssysteme und Roboter:";
const char *const msg_bad_rules = "Fehler: Defekte Regeln f\x81r Anwenderprogramme, keine Tabellen der Browser, Betriebssysteme und Roboter:";
// Daily and monthly hosts have separate messages, so the word in brackets is the only thing that
// tells the two failures apart in the output.
const char *const msg_nomem_dh = "Fehler beim hinzuf\x81gen host node (daily), \x81" "berspringe Eintrag";
const char *const msg_nomem_mh = "Fehler beim hinzuf\x81gen host node (monthly), \x81" "berspringe Eintrag";
const char *const msg_nomem_u = "Fehler beim hinzuf\x81gen URL node, \x81" "berspringe Eintrag";
const char *const msg_nomem_a = "Fehler beim hinzuf\x81gen User Agent node, \x81" "berspringe Eintrag";
const char *const msg_nomem_r = "Fehler beim hinzuf\x81gen Referrer node, \x81" "berspringe Eintrag";
const char *const msg_nomem_nf = "Fehler beim hinzuf\x81gen Not Found node, \x81" "berspringe Eintrag";
const char *const msg_nomem_k = "Fehler beim hinzuf\x81gen Browser, System oder Roboter node, \x81" "berspringe Eintrag";
// An overlong entry is skipped altogether, whereas the msg_big_ texts after this one speak of a
// field that is cut off. Keep "überspringe" and "abgeschnitten" distinct, as they tell the user
// whether the entry was lost.
const char *const msg_big_rec = "Fehler: \x9A" "berspringe \x81" "berlangen Eintrag";
const char *const msg_big_host = "Warnung: \x9A" "berlanger Hostname abgeschnitten";
const char *const msg_big_date = "Warnung: \x9A" "berlanges Date-Feld abgeschnitten";
const char *const msg_big_req = "Warnung: \x9A" "berlanges Request-Feld abgeschnitten";
const char *const msg_big_ref = "Warnung: \x9A" "berlanges Referrer-Feld abgeschnitten";
const char *const msg_big_one = "Warnung: \x9A" "berlanger Text abgeschnitten";
const char *const msg_in_all = "insgesamt";
const char *const msg_shown = "gezeigt";
const char *const msg_no_open = "Fehler: Kann Datei nicht \x94" "ffnen";
const char *const msg_not_reg = "Fehler: Keine normale Datei, nicht angefasst:";
const char *const msg_tmp_gone = "Tempor\x84re Datei eines fr\x81heren Laufes entfernt:";
const char *const msg_lock_busy = "Fehler: Ein anderer Lauf benutzt das Ausgabeverzeichnis, nichts getan:";
// Ends in "mit", so the means of locking must follow. Unlike msg_lock_busy, which blames another
// run, this says the lock itself could not be made.
const char *const msg_lock_err = "Fehler: Kann das Ausgabeverzeichnis nicht sperren mit";
const char *const msg_state_bad = "Fehler: Besch\x84" "digte Zustandsdatei, nicht verwendet:";
const char *const msg_state_line = "Zeile";
// This and msg_state_stays are the two outcomes for a damaged state file: either it is kept under
// another name, which must follow "als", and the month starts afresh, or it cannot be moved aside
// and is not replaced. msg_hist_kept and msg_hist_stays make the same distinction for the history
// file, except that its remaining lines are still used.
const char *const msg_state_kept = "Der Monat beginnt neu; die besch\x84" "digte Datei bleibt erhalten als";
const char *const msg_state_stays = "Fehler: Die besch\x84" "digte Zustandsdatei kann nicht beiseite gelegt werden und wird nicht ersetzt:";
const char *const msg_log_skip = "Schon gez\x84hlte Zeilen \x81" "bersprungen:";
// Same cause as msg_log_lost but the opposite result: here the changed log is read from the
// beginning, there the lines already read are not counted.
const char *const msg_log_changed = "Warnung: Logdatei seit dem letzten Lauf ver\x84ndert, von vorn gelesen:";
const char *const msg_log_lost = "Warnung: Logdatei seit dem letzten Lauf ver\x84ndert; die schon gelesenen Zeilen werden nicht gez\x84hlt:";
const char *const msg_log_format = "Log-Format:";
const char *const msg_bad_format = "Fehler: Unbekanntes Log-Format:";
// One sentence cut in two around a file name, with the format last: "Keine der ersten Zeilen von
// access.log ist ein Eintrag im Log-Format combined". Neither half can be reworded alone.
const char *const msg_fmt_none = "Fehler: Keine der ersten Zeilen von";
const char *const msg_fmt_is = "ist ein Eintrag im Log-Format";
const char *const msg_fmt_example = "Eine Zeile dieses Formats:";
// "keiner" stands for the masculine "Eintrag" in msg_fmt_is; another noun there may need another
// ending here. The line number follows the final "Zeile".
const char *const msg_fmt_failed = "Die erste Zeile, die keiner ist, Zeile";
const char *const msg_vhost_unused = "Warnung: VirtualHost wird nicht benutzt, das Log-Format hat keinen virtuellen Host:";
// The limit of one hour is part of the wording, so it has to be kept in step with the check that
// leads to this warning.
const char *const msg_log_back = "Warnung: Logdatei geht mehr als eine Stunde in der Zeit zur\x81" "ck:";
const char *const msg_early_recs = "Warnung: Eintr\x84ge eines fr\x81heren Monats ausgelassen:";
// "der erste" continues msg_early_recs and means the first entry left out, hence the lower case
// and the masculine article. "in" leads on to the place where it was found.
const char *const msg_early_first = "der erste in";
const char *const msg_early_month = "der gez\x84hlte Monat:";
// Explains why the state is deliberately left unsaved: saving it would mark the lines as read, and
// the next run could not read them again to complete the month.
const char *const msg_state_held = "Fehler: Ein in diesem Lauf abgeschlossener Monat konnte nicht vollst\x84ndig geschrieben werden; der Zustand wird nicht gespeichert, damit der n\x84" "chste Lauf diese Zeilen noch einmal liest";
const char *const msg_hist_kept = "Die \x81" "brigen Zeilen werden verwendet; die besch\x84" "digte Datei bleibt erhalten als";
const char *const msg_hist_stays = "Fehler: Die besch\x84" "digte Datei mit historischen Daten kann nicht beiseite gelegt werden und wird nicht ersetzt:";
const char *const msg_read_stop = "Fehler: Datei nicht lesbar, daher wird nichts getan:";
const char *const h_usage1 = "Syntax";
const char *const h_usage2 = "[Optionen] [Log Datei ...]";
const char *const msg_hhdr_sp = "Auslastungsstatistik f\x81r den Zeitraum";
const char *const msg_hhdr_gt = "Erstellt am";
const char *const msg_main_us = "Zusammenfassung der Anfragen an";
const char *const msg_main_per = "Letzte 12 Monate";
const char *const msg_main_sum = "Zusammenfassung nach Monaten";
const char *const msg_main_da = "Tagesdurchschnitt";
const char *const msg_main_mt = "Monats-Summe";
// The same wording is used again in msg_dtot_ds, and that of msg_hmth_hu in msg_htot_hs. Change
// each pair together, or the same statistics will go by two names. All four read on into a month,
// as in "Tages-Statistik im Monat Mai".
const char *const msg_hmth_du = "Tages-Statistik im Monat";
const char *const msg_hmth_hu = "Stunden-Statistik im Monat";
const char *const msg_h_avg = "Schnitt";
const char *const msg_h_total = "Summe";
const char *const msg_h_totals = "Summen";
const char *const msg_h_day = "Tag";
const char *const msg_h_mth = "Monat";
const char *const msg_h_hour = "Stunde";
const char *const msg_h_hits = "Anfragen";
const char *const msg_h_files = "Dateien";
const char *const msg_h_sites = "Rechner";
// The unit is in the heading, so figures under it are bare numbers of kBytes. msg_h_traffic names
// no unit, so figures under that heading have to bring their own, such as msg_unit_mb.
const char *const msg_h_xfer = "kBytes";
const char *const msg_h_hname = "Rechnername";
const char *const msg_h_url = "URL";
const char *const msg_h_agent = "Anwenderprogramm";
const char *const msg_h_ref = "Verweiser";
const char *const msg_h_ctry = "Land";
const char *const msg_h_nfref = "H\x84ufigster Verweiser";
const char *const msg_h_browser = "Browser";
const char *const msg_h_os = "Betriebssystem";
const char *const msg_h_robot = "Roboter";
const char *const msg_hlnk_ds = "Tages-Statistik";
const char *const msg_hlnk_hs = "Stunden-Statistik";
const char *const msg_hlnk_u = "URLs";
const char *const msg_hlnk_s = "Rechner (IPs)";
const char *const msg_hlnk_a = "Anwenderprogramme";
const char *const msg_hlnk_c = "L\x84nder";
const char *const msg_hlnk_r = "Verweiser";
const char *const msg_hlnk_nf = "Nicht gefunden";
const char *const msg_hlnk_b = "Browser";
const char *const msg_hlnk_os = "Betriebssysteme";
const char *const msg_hlnk_rb = "Roboter";
const char *const msg_mtot_ms = "Monats-Statistik f\x81r";
const char *const msg_mtot_th = "Summe Anfragen";
const char *const msg_mtot_tf = "Summe Dateien";
const char *const msg_mtot_tx = "Summe kBytes";
const char *const msg_mtot_us = "Summe unterschiedlicher Rechner (IPs)";
const char *const msg_mtot_ur = "Summe unterschiedlicher Verweiser";
const char *const msg_mtot_ua = "Summe unterschiedlicher Browser/Roboter";
const char *const msg_mtot_uu = "Summe unterschiedlicher URLs";
const char *const msg_mtot_mhd = "Maximale Anfragen pro Tag";
const char *const msg_mtot_mhh = "Maximale Anfragen pro Stunde";
const char *const msg_mtot_ahd = "Durchschnittliche Anfragen pro Tag";
const char *const msg_mtot_ahh = "Durchschnittliche Anfragen pro Stunde";
const char *const msg_mtot_rc = "Anfragen nach Status Code";
const char *const msg_dtot_ds = "Tages-Statistik im Monat";
const char *const msg_htot_hs = "Stunden-Statistik im Monat";
// Some texts spell umlauts out, as "Laendern" here and "Ungueltiger" in msg_bad_data, while others
// use the escapes. A search for a word has to try both spellings.
const char *const msg_ctry_use = "Anfragen aus Laendern im Monat";
// The msg_top_ texts build one heading around two numbers: "Top", 10, "von", 250, "Rechnern
// (IPs)".
const char *const msg_top_top = "Top";
const char *const msg_top_of = "von";
// "von" takes the dative, which is why this and the following nouns differ from the plain
// headings: "Rechnern" against "Rechner" in msg_h_sites, "Verweisern" against "Verweiser", "nicht
// gefundenen" against "Nicht gefunden". Sharing one string between both uses would break the
// grammar.
const char *const msg_top_s = "Rechnern (IPs)";
const char *const msg_top_u = "URLs";
const char *const msg_top_r = "Verweisern";
const char *const msg_top_a = "Browsern/Robotern";
const char *const msg_top_c = "Laendern";
const char *const msg_top_nf = "nicht gefundenen URLs";
const char *const msg_top_b = "Browsern";
const char *const msg_top_os = "Betriebssystemen";
const char *const msg_top_rb = "Robotern";
const char *const msg_title_default = "Aufruf-Statistik f\x81r";
const char *const msg_h_other = "Sonstige";
const char *const msg_bad_data = "Ungueltiger Dateneintrag";
// A language code for machines, not a text to translate: "de" is the ISO 639 code for German.
const char *const html_lang = "de";
// German swaps the English signs, with a point between groups of digits and a comma before the
// decimals: 1234567.5 is written 1.234.567,5. The two must stay different or numbers become
// ambiguous.
const char *const msg_num_group = ".";
const char *const msg_num_point = ",";
const char *const msg_unit_kb = "kB";
const char *const msg_unit_mb = "MB";
const char *const msg_unit_gb = "GB";
const char *const msg_gen_by = "Erstellt mit";
// The leading hyphen is what web server logs conventionally write when a request carries no
// referrer; the words in brackets explain it to the reader.
const char *const msg_direct = "- (Direkte Anfrage)";
const char *const msg_h_traffic = "Datenvolumen";
const char *const msg_mtot_tt = "Summe Datenvolumen";

// The option and its argument fill ten columns before the equals sign: "-c datei" is eight
// characters and gets two blanks, "-h" gets eight. Keep that width so the lines align. The bound
// is fixed by H_MSG_LINES: a line too many fails to compile, but one too few leaves a null pointer
// at the end without an error.
const char *const h_msg[H_MSG_LINES] = {
    "-h        = Diese Hilfe ausgeben",
    "-v        = Version ausgaben",
    "-d        = Zus\x84tzliche Kontrolldaten ausgeben",
    "-g        = Benutze GMT (UTC) Zeitangaben",
    "-i        = Ignoriere Datei mit historischen Daten",
    "-p        = preserve state (incremental)",
    "-q        = Unterd\x81" "ckte Statusmeldungen",
    "-Q        = Unterdr\x81" "cke alle Meldungen",
    "-G        = Unterdr\x81" "cke Stunden Grafik",
    "-H        = Unterdr\x81" "cke Stunden Statistik",
    "-T        = Ausgeben der Laufzeit",
    "-c datei  = Verwende Konfigurationsdatei 'datei'",
    "-n name   = Verwende 'name' als Namen des Servers",
    "-o dir    = Speichere Dateien im Verzeichnis 'dir'",
    "-t name   = \x9A" "berschrift 'name'",
    "-a name   = Unterdr\x81" "cke Anwenderprogramm 'name'",
    "-r name   = Unterdr\x81" "cke Verweiser 'name'",
    "-s name   = Unterdr\x81" "cke Rechner 'name'",
    "-u name   = Unterdr\x81" "cke URL 'name'",
    "-I name   = Weitere Name f\x81r den Index",
    "-A anz    = Stelle die Top 'anz' Anwenderprogramme dar",
    "-C anz    = Stelle die Top 'anz' L\x84nder dar",
    "-R anz    = Stelle die Top 'anz' Verweiser",
    "-S anz    = Stelle die Top 'anz' Rechner (IPs) dar",
    "-U anz    = Stelle die Top 'anz' URLs dar",
};

// Continues h_msg in the same ten columns; "-F format" uses nine of them, so a longer argument
// name would break the alignment. The -j line states limits that must match the thread selection:
// as worded, 4 processors give 3 threads, since 4 - 2 = 2 is raised to the minimum, and 16 give 8,
// the maximum.
const char *const h_more[H_MORE_LINES] = {
    "-L datei  = L\x84nder numerischer Adressen aus Datenbank 'datei' (oder auto)",
    // "\x63" is the c of "h\x94\x63hstens": a plain c would be read into the \x94.
    "-j anz    = Verwende 'anz' Threads (0: Prozessoren - 2, mind. 3, h\x94\x63hstens 8)",
    "-F format = Log-Format: auto, ein fertiges (combined, w3c, caddy ...) oder eine Formatangabe",
    "-J        = Zahlen auch als JSON schreiben (usage_JJJJMM.json, index.json)",
};

// Counted from 0, so month 3 is at index 2 and index 12 is past the end. Each name is exactly
// three bytes in code page 850, "M\x84r" included; in UTF-8 that one would take four, which
// matters wherever width is counted in bytes.
const char *const s_month[12] = {
    "Jan", "Feb", "M\x84r", "Apr", "Mai", "Jun",
    "Jul", "Aug", "Sep", "Okt", "Nov", "Dez",
};

// Same index as s_month, so both must keep calendar order. These names are plain ASCII, with
// "Maerz" spelled out.
const char *const l_month[12] = {
    "Januar", "Februar", "Maerz", "April", "Mai", "Juni",
    "Juli", "August", "September", "Oktober", "November", "Dezember",
};

// The position selects the row; the number inside the text is only wording. Row 0 is for an
// unknown code, rows 1 to 37 rise from 100 to 505, and a second rising run begins with 307 at row
// 38, so the table is not sorted as a whole. Moving 307 up beside 305 would shift each row after
// it, and 404 at row 20 would show the text of 403. Too few rows would leave null pointers at the
// end.
const char *const response_desc[RESPONSE_ROWS] = {
    "Unbekannter Antwort Code",
    "Code 100 - Continue",
    "Code 101 - Switching Protocols",
    "Code 200 - OK",
    "Code 201 - Created",
    "Code 202 - Accepted",
    "Code 203 - Non-Authoritative Information",
    "Code 204 - Kein Inhalt",
    "Code 205 - Reset Content",
    "Code 206 - Unvollstaendiger Inhalt",
    "Code 300 - Multiple Choices",
    "Code 301 - Datei dauerhaft an anderer Stelle",
    "Code 302 - Datei zeitweise an anderer Stelle",
    "Code 303 - See Other",
    "Code 304 - Seite nicht geaendert (meist Anfrage durch Proxy)",
    "Code 305 - Use Proxy",
    "Code 400 - Ungueltige Anfrage",
    "Code 401 - Nicht autorisierter Zugriff!",
    "Code 402 - Payment Required",
    "Code 403 - Zugriff nicht erlaubt!",
    "Code 404 - DATEI NICHT GEFUNDEN",
    "Code 405 - Methode nicht erlaubt",
    "Code 406 - Not Acceptable",
    "Code 407 - Proxy Authentication Required",
    "Code 408 - Timeout durch Browser...",
    "Code 409 - Conflict",
    "Code 410 - Gone",
    "Code 411 - Length Required",
    "Code 412 - Precondition Failed",
    "Code 413 - Request Entity Too Large",
    "Code 414 - Request-URI Too Long",
    "Code 415 - Unsupported Media Type",
    "Code 500 - Interner Server-Fehler (verursacht meist durch CGI)",
    "Code 501 - Not Implemented",
    "Code 502 - Bad Gateway",
    "Code 503 - Service Unavailable",
    "Code 504 - Gateway Timeout...",
    "Code 505 - HTTP Version Not Supported",
    "Code 307 - Tempor\x84re Umleitung",
    "Code 308 - Dauerhafte Umleitung",
    "Code 416 - Bereich nicht lieferbar",
    "Code 417 - Erwartung nicht erf\x81llt",
    "Code 421 - Fehlgeleitete Anfrage",
    "Code 422 - Inhalt nicht verarbeitbar",
    "Code 426 - Upgrade erforderlich",
    "Code 428 - Vorbedingung erforderlich",
    "Code 429 - Zu viele Anfragen",
    "Code 431 - Kopfzeilen zu gro\xe1",
    "Code 444 - Keine Antwort (nginx)",
    "Code 451 - Aus rechtlichen Gr\x81nden nicht verf\x81gbar",
    "Code 499 - Verbindung vom Client beendet (nginx)",
    "Code 511 - Anmeldung am Netz erforderlich",
};
