// Compressed logs: told by their first bytes, read like plain ones, and a
// damaged or truncated stream reported with exit code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log_positions.h"
#include "input/reader.h"
#include "input/source.h"
#include "input/logrec.h"
#include "support/compress.h"
#include "support/run_program.h"

// Builds the same 3000 lines on every call, so that a test can compare what was read with the log
// byte for byte. The records all fall in May 2015, which is why one monthly report,
// usage_0515.html, is enough to look for.
static std::string some_log()
{
    std::string log;
    for (int i = 0; i < 3000; i++) {
        char line[256];
        snprintf(line, sizeof line,
                 "10.0.%d.%d - - [%02d/May/2015:%02d:%02d:%02d +0000] \"GET /p/%d.html HTTP/1.1\" "
                 "200 %d \"-\" \"agent %d\"\n",
                 i % 256, i % 7, 1 + i % 28, i % 24, i % 60, (i * 7) % 60, i % 97, i * 13, i % 5);
        log += line;
    }
    return log;
}

// A gzip member written by hand: header flags (FNAME, FEXTRA ...) as given,
// then the raw deflate data and the trailer, whose CRC-32 and length may be
// spoiled on purpose.
static std::string gzip_member(const std::string &in, unsigned char flags, uint32_t crc_xor = 0,
                               uint32_t len_xor = 0)
{
    std::string out("\x1f\x8b\x08", 3);
    out += (char)flags;
    // The explicit length is needed because the bytes include zeros, at which a plain C string
    // would end. The optional fields below must follow in this order, as a gzip header has them:
    // extra, name, comment.
    out += std::string("\0\0\0\0\0\x03", 6);  // time, extra flags, system Unix
    if (flags & 0x04)                             // FEXTRA: two bytes of length, then them
        out += std::string("\x03\0abc", 5);
    // The count of 11 takes in the zero byte that ends the name in the header.
    if (flags & 0x08)                             // FNAME
        out += std::string("access.log\0", 11);
    if (flags & 0x10)                             // FCOMMENT
        out += std::string("rotated\0", 8);
    // Negative window bits ask zlib for a bare deflate stream, without a header or trailer of its
    // own, since both are written by hand here.
    out += deflated(in, -MAX_WBITS);
    // An xor of 0 keeps the right value, and any other spoils just the bits it has set: 1 flips
    // the lowest bit of the CRC, 0x100 changes the length by 256.
    uint32_t crc = (uint32_t)crc32(0, (const Bytef *)in.data(), (uInt)in.size()) ^ crc_xor;
    uint32_t len = (uint32_t)in.size() ^ len_xor;
    // The trailer stores both numbers with the lowest byte first, the CRC before the length.
    for (int i = 0; i < 4; i++)
        out += (char)(crc >> (8 * i));
    for (int i = 0; i < 4; i++)
        out += (char)(len >> (8 * i));
    return out;
}

// The gzip decoders of the build: zlib always, ISA-L where it was found.
// Each test runs under each, and leaves the default as it found it.
struct gzip_decoder {
    const char *name;
    int isal;
};
static std::vector<gzip_decoder> gzip_decoders()
{
    std::vector<gzip_decoder> d = {{"zlib", 0}};
    if (gzip_isal_built)
        d.push_back({"ISA-L", 1});
    return d;
}
struct use_decoder {
    // Member initialisers run before the constructor's body, so this holds the setting from before
    // the switch, and the destructor can put it back.
    int before = gzip_use_isal;
    explicit use_decoder(const gzip_decoder &d) { gzip_use_isal = d.isal; }
    ~use_decoder() { gzip_use_isal = before; }
};

// Every byte the reader hands out for a file, parts joined.
static std::string read_all(const std::string &path, int *damaged)
{
    clear_log_positions();  // each read is a log of its own, never one read before
    log_reader *r = open_log(path.c_str());
    EXPECT_NE(r, nullptr);
    std::string all;
    const char *part;
    size_t len;
    // A length of 0 ends the loop, for a whole stream and a damaged one alike; only log_damaged
    // tells the two apart.
    while ((len = read_part(r, &part)) > 0)
        all.append(part, len);
    *damaged = log_damaged(r);
    // The reader is closed last, because log_damaged still has to ask it.
    close_log(r);
    return all;
}

TEST(CompressedLog, GzipBzip2AndConcatenatedStreamsReadLikePlain)
{
    temp_dir t;
    std::string log = some_log();
    const struct { const char *name; std::string bytes; std::string want; } cases[] = {
        {"plain.log", log, log},
        {"log.gz", gzip_of(log), log},
        {"log.bz2", bzip2_of(log), log},
        {"two.gz", gzip_of(log) + gzip_of("x\n"), log + "x\n"},
        {"two.bz2", bzip2_of(log) + bzip2_of("x\n"), log + "x\n"},
        {"three.gz", gzip_of("a\n") + gzip_of(log) + gzip_of("b\n"), "a\n" + log + "b\n"},
        {"empty member.gz", gzip_of(log) + gzip_of("") + gzip_of("x\n"), log + "x\n"},
        {"named.gz", gzip_member(log, 0x08), log},
        {"extra name comment.gz", gzip_member(log, 0x1c) + gzip_member("x\n", 0x08), log + "x\n"},
        {"named-plain.gz", log, log},  // the name does not decide
    };
    for (const gzip_decoder &d : gzip_decoders()) {
        use_decoder use(d);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(d.name) + " " + c.name);
            write_file(t.path + "/" + c.name, c.bytes);
            // Starts at a value that fails the check for 0 below, so that the flag must really
            // have been set.
            int damaged = -1;
            EXPECT_EQ(read_all(t.path + "/" + c.name, &damaged), c.want);
            EXPECT_EQ(damaged, 0);
        }
    }
}

// The cuts fall in different parts of a stream: "nofooter.gz" loses the last 4 bytes, the length
// in the trailer, and "cut header.gz" keeps the 10 fixed bytes and only "acce" of the name.
TEST(CompressedLog, TruncatedOrCorruptStreamIsDamagedAndKeepsWhatCameBefore)
{
    temp_dir t;
    std::string log = some_log();
    std::string gz = gzip_of(log);
    // A flipped byte inside the data may decode to other text before the
    // damage shows (at the latest, the trailer's CRC-32 finds it).
    const struct { const char *name; std::string bytes; bool prefix = true; } cases[] = {
        {"cut.gz", gz.substr(0, gz.size() / 2)},
        {"nofooter.gz", gz.substr(0, gz.size() - 4)},
        {"garbage.gz", std::string("\x1f\x8b\x08", 3) + "not really compressed"},
        {"cut.bz2", bzip2_of(log).substr(0, 200)},
        {"bad crc.gz", gzip_member(log, 0, 1)},
        {"bad length.gz", gzip_member(log, 0, 0, 0x100)},
        {"flipped data.gz", gz.substr(0, gz.size() / 3) + (char)(gz[gz.size() / 3] ^ 0x5a) +
                                gz.substr(gz.size() / 3 + 1), false},
        {"cut header.gz", gzip_member(log, 0x08).substr(0, 14)},
        {"reserved flag.gz", gzip_member(log, 0x80)},
        {"garbage after a member.gz", gz + "trailing text\n"},
        {"cut second member.gz", gz + gzip_of("x\n").substr(0, 10)},  // its header alone
    };
    for (const gzip_decoder &d : gzip_decoders()) {
        use_decoder use(d);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(d.name) + " " + c.name);
            write_file(t.path + "/" + c.name, c.bytes);
            int damaged = 0;
            std::string got = read_all(t.path + "/" + c.name, &damaged);
            EXPECT_EQ(damaged, 1);
            if (c.prefix) {
                // Comparing over got.size() characters accepts any shorter text, even an empty
                // one, but a single byte beyond the log's end makes it fail.
                EXPECT_EQ(log.compare(0, got.size(), got), 0) << "what was read is a prefix of the log";
            }
        }
    }
}

TEST(CompressedLog, DamagedLogIsReportedAfterTheOutputWithExitCode1)
{
    temp_dir t;
    std::string gz = gzip_of(some_log());
    // Three quarters of the stream leave enough to decode for the report of May to be written
    // before the damage is met.
    write_file(t.path + "/cut.gz", gz.substr(0, gz.size() * 3 / 4));
    write_file(t.path + "/whole.gz", gz);
    run_result cut = run_in(t.path + "/a", STATMILL_BIN, {"-q", t.path + "/cut.gz"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find("Error: Log file could not be read to its end; the reports hold only "
                           "the records before the damage: " + t.path + "/cut.gz\n"),
              std::string::npos)
        << cut.err;
    EXPECT_TRUE(cut.files.count("usage_0515.html")) << "the records before the damage are kept";
    // The same log uncut must give 0, which shows that the 1 above comes from the cut and not from
    // the records.
    run_result whole = run_in(t.path + "/b", STATMILL_BIN, {"-q", t.path + "/whole.gz"});
    EXPECT_EQ(whole.status, 0) << whole.err;
}

TEST(CompressedLog, CompressedStandardInput)
{
    std::string log = some_log();
    run_options opt;
    opt.input = gzip_of(log);
    run_result r = run_program(STATMILL_BIN, {"-Q", "-T"}, opt);
    EXPECT_EQ(r.status, 0);
    // "3000 records in " is 16 characters long. What follows it is compared with itself, so only
    // the count and the wording are checked.
    EXPECT_EQ(r.out, "3000 records in " + r.out.substr(16));
}

// For gzip the third byte must be 8, the deflate method. For bzip2 a digit from 1 to 9 must follow
// "BZh", and then six magic bytes; the first 9 bytes of a stream hold only five of those and count
// as plain.
TEST(CompressedLog, KindIsToldByTheWholeMagicOnly)
{
    std::string gz = gzip_of("x\n"), bz = bzip2_of("x\n"), empty_bz = bzip2_of("");
    static const struct { const char *name; std::string bytes; source_kind want; } cases[] = {
        {"gzip", gz, SOURCE_GZIP},
        {"bzip2", bz, SOURCE_BZIP2},
        {"empty bzip2", empty_bz, SOURCE_BZIP2},  // "BZh9" and the end-of-stream magic
        {"1f 8b without deflate", std::string("\x1f\x8b\x07", 3) + "rest", SOURCE_PLAIN},
        {"1f 8b alone", std::string("\x1f\x8b", 2), SOURCE_PLAIN},
        {"host BZh", "BZh.example.org - - [17/May/2015:10:05:03 +0000]", SOURCE_PLAIN},
        {"host BZh9", "BZh9x.example.org - - [17/May/2015:10:05:03 +0000]", SOURCE_PLAIN},
        {"BZh0", "BZh0" + bz.substr(4), SOURCE_PLAIN},
        {"BZh9 and part of the magic", bz.substr(0, 9), SOURCE_PLAIN},
        {"empty", "", SOURCE_PLAIN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(source_kind_of((const unsigned char *)c.bytes.data(), c.bytes.size()), c.want);
    }
}

// The first host goes as far into the magic as text can easily go: "BZh9" and then "1AY", the
// first three of the six bytes that open a block. The dot after them decides for plain text.
TEST(CompressedLog, PlainLogWhoseFirstHostBeginsWithBZhIsCounted)
{
    run_options opt;
    opt.files["access.log"] =
        "BZh91AY.example.org - - [17/May/2015:10:05:03 +0000] \"GET / HTTP/1.1\" 200 10\n"
        "BZh.example.org - - [17/May/2015:10:05:04 +0000] \"GET /a HTTP/1.1\" 200 10\n";
    run_result r = run_program(STATMILL_BIN, {"-Q", "-T", "access.log"}, opt);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, 13), "2 records in ") << r.out;
    // The history line begins with month 5 and year 2015, so both lines were read as records of
    // that month.
    EXPECT_EQ(r.files["statmill.hist"].substr(0, 13), "5 2015 2 2 2 ");
}
