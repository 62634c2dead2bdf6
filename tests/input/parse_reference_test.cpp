// The record parser splits the usual line by character masks (SSE2 or AVX2)
// and walks any other line one field at a time, for speed. This test holds
// both, and fmt_logrec, against a plain reading of the rules: split the whole
// line first, then copy the fields, over many random lines built from the
// characters that matter (blanks, quotes, brackets, parentheses, digits,
// NULs, carriage returns, fields longer than their storage).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "base/settings.h"
#include "input/logrec.h"

namespace {

struct ref_record {
    std::string host, date, url, refer, agent;
    int code = 0;
    unsigned long long size = 0;
    int ok = 0;
};

// The line up to its first line feed or NUL, split at every blank outside
// quotes, brackets and parentheses.
std::string reference_split(std::string line)
{
    size_t end = line.find('\n');
    if (end != std::string::npos)
        line.resize(end);
    end = strnlen(line.c_str(), line.size());
    line.resize(end);
    int q = 0, b = 0, p = 0;
    for (char &c : line) {
        if (c == '"') q = !q;
        else if (!q && c == '[') b++;
        else if (!q && c == ']' && b > 0) b--;
        else if (!q && c == '(') p++;
        else if (!q && c == ')' && p > 0) p--;
        else if (c == ' ' && !q && b == 0 && p == 0) c = '\0';
    }
    return line;
}

ref_record reference_parse(const std::string &whole)
{
    ref_record r;
    std::string line = reference_split(whole);
    size_t pos = 0;
    auto field = [&](size_t cap) {
        size_t n = strnlen(line.data() + pos, line.size() - pos);
        std::string f(line.data() + pos, n < cap - 1 ? n : cap - 1);
        pos += n;
        if (pos < line.size()) pos++;
        return f;
    };
    r.host = field(HOSTNAME_SIZE);
    field(LOG_LINE_SIZE);
    field(LOG_LINE_SIZE);
    size_t br = line.find('[', pos);
    if (br == std::string::npos) return r;
    pos = br;
    r.date = field(DATETIME_SIZE);
    if (r.date.size() < 4 || r.date[3] != '/' || pos >= line.size()) return r;
    r.url = field(URL_SIZE);
    if (r.url.empty() || r.url[0] != '"' || pos >= line.size()) return r;
    std::string code = field(LOG_LINE_SIZE);
    long long c = strtoll(code.c_str(), nullptr, 10);  // atoi, held within int
    r.code = c > 2147483647LL ? 2147483647 : c < -2147483647LL ? -2147483647 : (int)c;
    std::string size = field(LOG_LINE_SIZE);
    if (!size.empty() && size[0] != '-') r.size = strtoull(size.c_str(), nullptr, 10);
    r.refer = field(REFER_SIZE);
    r.agent = field(AGENT_SIZE);
    r.ok = 1;
    return r;
}

std::string random_line(std::mt19937 &rng)
{
    static const char pieces[][32] = {
        " ", " ", " ", "\"", "[", "]", "(", ")", "-", "/", "1", "42", "200", "ab",
        "host.de", "[01/Jan/2000:00:00:00 +0000]", "\"GET / HTTP/1.0\"", "\"-\"", "\t", "x y",
        "\r", "[a \"b] c\"", "\"(a] b\"", "\"M (X; Y) [en]\"", "] [", "\"\"",
    };
    std::string line;
    int n = (int)(rng() % 40);
    for (int i = 0; i < n; i++) {
        if (rng() % 64 == 0)  // a field across blocks of the line, or past its storage
            line += std::string(rng() % 2 ? 70 : 1100, 'x');
        else
            line += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    }
    if (rng() % 2)
        line += "\n";
    if (rng() % 8 == 0)  // a NUL ends the line wherever it stands
        line.insert(rng() % (line.size() + 1), 1, '\0');
    return line;
}


// Runs the random lines through parse_record with the given vector code.
void check_random_lines(int avx2)
{
    reset_settings();
    verbose = 0;  // cut fields are warned about; the texts are compared here
    parse_avx2 = avx2;
    std::mt19937 rng(12345);
    int records = 0;
    std::string previous;
    for (int i = 0; i < 200000; i++) {
        std::string line = random_line(rng);
        if (i % 3 == 0)  // many lines start like a real one
            line = "h - - [01/Jan/2000:00:00:00 +0000] " + line;
        else if (i % 3 == 1)
            line = "h - - [01/Jan/2000:00:00:00 +0000] \"GET /a HTTP/1.0\" " + line;
        if (line.size() > LOG_LINE_SIZE - 1)  // as the reader hands lines over
            line.resize(LOG_LINE_SIZE - 1);
        memcpy(buffer, line.data(), line.size());
        buffer[line.size()] = '\0';
        buffer_len = line.size();
        int ok = parse_record();
        ref_record want = reference_parse(line);
        if (i % 4 == 0) {  // the split on its own, as fmt_logrec leaves it in buffer
            std::string split = reference_split(line);
            memcpy(buffer, line.data(), line.size());
            buffer[line.size()] = '\0';
            fmt_logrec();
            ASSERT_EQ(std::string(buffer, split.size()), split) << line;
            memcpy(buffer, line.data(), line.size());
            buffer[line.size()] = '\0';
            ASSERT_EQ(parse_record(), ok) << line;
        }
        ASSERT_EQ(ok, want.ok) << line << "after:\n" << previous;
        previous = line;
        if (!ok)
            continue;
        records++;
        ASSERT_EQ(log_rec.hostname, want.host) << line;
        ASSERT_EQ(log_rec.datetime, want.date) << line;
        ASSERT_EQ(log_rec.url, want.url) << line;
        ASSERT_EQ(log_rec.resp_code, want.code) << line;
        ASSERT_EQ(log_rec.xfer_size, want.size) << line;
        ASSERT_EQ(log_rec.refer, want.refer) << line;
        ASSERT_EQ(log_rec.agent, want.agent) << line;
        ASSERT_EQ(log_len.hostname, want.host.size());  // the lengths handed on
        ASSERT_EQ(log_len.datetime, want.date.size());
        ASSERT_EQ(log_len.url, want.url.size());
        ASSERT_EQ(log_len.refer, want.refer.size());
        ASSERT_EQ(log_len.agent, want.agent.size());
    }
    EXPECT_GT(records, 20000);
    parse_avx2 = -1;
}

}  // namespace

TEST(ParseReference, FieldByFieldAgreesWithSplittingTheWholeLine)
{
    check_random_lines(0);  // SSE2 masks, or plain code off x86
}

TEST(ParseReference, AvxMasksAgreeWithSplittingTheWholeLine)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "this CPU has no AVX2";
    check_random_lines(1);
}
