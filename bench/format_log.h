// bench/format_log.h -- a combined log written out in another log format,
// line by line: for the benchmark (bench/format_log.cpp, bench/run
// --formats) and for the tests that hold every format's figures against the
// combined log's (tests/e2e/run_formats_test.cpp).
//
// Each format gets what it can carry of a combined line: ELB logs have no
// referrer, and W3C logs write the agent's blanks as "+", so a "+" of the
// agent comes back as a blank. reference_line gives the combined line whose
// figures the written line must give.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace format_log {

// The formats, with the -F value that reads them.
struct format {
    const char *name;
    const char *setting;
};
inline const std::vector<format> &formats()
{
    static const std::vector<format> all = {
        {"vhost_combined", "vhost_combined"},
        {"w3c", "w3c"},
        {"caddy", "caddy"},
        {"elb", "elb"},
        {"cloudfront", "cloudfront"},
        {"apache", "%v %a %l %u %t \"%m %U%q %H\" %>s %B \"%{Referer}i\" \"%{User-agent}i\" %D"},
        {"nginx",
         "$time_iso8601 $remote_addr $host \"$request\" $status $body_bytes_sent \"$http_referer\" "
         "\"$http_user_agent\" $request_time"},
    };
    return all;
}

struct combined {
    std::string host, date, request, status, size, refer, agent;
};

// The fields of a combined line (the agent runs to the line's end when its
// closing quote is missing); false for a line of another shape.
inline bool split(const std::string &line, combined *c)
{
    size_t b = line.find(' ');
    size_t open = line.find(" [", b == std::string::npos ? 0 : b);
    size_t close = line.find("] \"", open == std::string::npos ? 0 : open);
    if (b == std::string::npos || open == std::string::npos || close == std::string::npos)
        return false;
    c->host = line.substr(0, b);
    c->date = line.substr(open + 2, close - open - 2);
    size_t rq = close + 3, rq_end = line.find("\" ", rq);
    if (rq_end == std::string::npos)
        return false;
    c->request = line.substr(rq, rq_end - rq);
    size_t st = rq_end + 2, st_end = line.find(' ', st);
    if (st_end == std::string::npos)
        return false;
    c->status = line.substr(st, st_end - st);
    size_t sz = st_end + 1, sz_end = line.find(' ', sz);
    if (sz_end == std::string::npos)
        return false;
    c->size = line.substr(sz, sz_end - sz);
    if (c->size == "-")
        c->size = "0";
    size_t rf = sz_end + 2, rf_end = line.find("\" \"", rf);
    if (line.compare(sz_end, 2, " \"") != 0 || rf_end == std::string::npos)
        return false;
    c->refer = line.substr(rf, rf_end - rf);
    c->agent = line.substr(rf_end + 3);
    if (!c->agent.empty() && c->agent.back() == '"')
        c->agent.pop_back();
    return true;
}

inline int month_of(const std::string &m)
{
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; i++)
        if (m == names[i])
            return i + 1;
    return 0;
}

struct when {
    int year, month, day, hour, min, sec;
    int64_t epoch;  // the date taken as UTC
    bool ok;        // a date; else the formats write the text as it is (a bad date)
};

// "17/May/2015:10:05:03 +0000" (the zone is not used: the logs are UTC).
inline when date_of(const std::string &d)
{
    when w = {};
    static const char shape[] = "00/Aaa/0000:00:00:00";
    if (d.size() < 20)
        return w;
    for (size_t i = 0; i < 20; i++)
        if (shape[i] == '0' ? d[i] < '0' || d[i] > '9' : shape[i] == ':' || shape[i] == '/' ? d[i] != shape[i] : false)
            return w;
    w.day = std::stoi(d.substr(0, 2));
    w.month = month_of(d.substr(3, 3));
    w.year = std::stoi(d.substr(7, 4));
    w.hour = std::stoi(d.substr(12, 2));
    w.min = std::stoi(d.substr(15, 2));
    w.sec = std::stoi(d.substr(18, 2));
    w.ok = w.month != 0 && w.day >= 1 && w.day <= 31 && w.hour <= 23 && w.min <= 59 && w.sec <= 59;
    if (!w.ok)
        return w;
    int64_t y = w.month <= 2 ? w.year - 1 : w.year;
    int64_t era = (y >= 0 ? y : y - 399) / 400, yoe = y - era * 400;
    int64_t doy = (153 * (w.month + (w.month > 2 ? -3 : 9)) + 2) / 5 + w.day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    w.epoch = ((era * 146097 + doe - 719468) * 24 + w.hour) * 3600 + w.min * 60 + w.sec;
    return w;
}

inline std::string two(int v) { return std::string(1, (char)('0' + v / 10 % 10)) + (char)('0' + v % 10); }
// A date that is none is written as its text, its blanks as "_".
inline std::string raw_of(const std::string &d)
{
    std::string r = d;
    for (char &c : r)
        if (c == ' ' || c == '\t')
            c = '_';
    return r;
}
inline std::string ymd(const when &w) { return std::to_string(w.year) + "-" + two(w.month) + "-" + two(w.day); }
inline std::string hms(const when &w) { return two(w.hour) + ":" + two(w.min) + ":" + two(w.sec); }

// Method, target and protocol of a request (the target may hold blanks).
inline void request_parts(const std::string &r, std::string *m, std::string *t, std::string *p)
{
    size_t first = r.find(' '), last = r.rfind(' ');
    if (first == std::string::npos) {
        *m = "-", *t = r, *p = "-";
    } else if (first == last) {
        *m = r.substr(0, first), *t = r.substr(first + 1), *p = "-";
    } else {
        *m = r.substr(0, first), *t = r.substr(first + 1, last - first - 1), *p = r.substr(last + 1);
    }
}

inline std::string dash(const std::string &s) { return s.empty() ? "-" : s; }

inline std::string json_text(const std::string &s)
{
    std::string out = "\"";
    for (char ch : s) {
        unsigned char c = (unsigned char)ch;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

// CloudFront's escapes: "%", blanks, tabs, quotes and other ASCII outside its
// safe set as %XX (bytes above 127 stay as they are).
inline std::string cloudfront_text(const std::string &s)
{
    static const char safe[] = "-._~/:;()=,+&?!*'@[]";
    std::string out;
    for (char ch : s) {
        unsigned char c = (unsigned char)ch;
        bool plain = c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                     (c >= 'a' && c <= 'z') || (c != 0 && std::string(safe).find((char)c) != std::string::npos);
        if (plain) {
            out += (char)c;
        } else {
            char esc[4];
            snprintf(esc, sizeof esc, "%%%02X", c);
            out += esc;
        }
    }
    return out;
}

// The lines a log of the format begins with.
inline std::string header(const std::string &name)
{
    if (name == "w3c")
        return "#Software: Microsoft Internet Information Services 10.0\n#Version: 1.0\n"
               "#Date: 2015-05-17 00:00:00\n#Fields: date time s-ip cs-method cs-uri-stem "
               "cs-uri-query s-port cs-username c-ip cs-version cs(User-Agent) cs(Referer) cs-host "
               "sc-status sc-substatus sc-win32-status sc-bytes time-taken\n";
    if (name == "cloudfront")
        return "#Version: 1.0\n#Fields: date time x-edge-location sc-bytes c-ip cs-method cs(Host) "
               "cs-uri-stem sc-status cs(Referer) cs(User-Agent) cs-uri-query cs(Cookie) "
               "x-edge-result-type x-edge-request-id x-host-header cs-protocol cs-bytes time-taken "
               "x-forwarded-for ssl-protocol ssl-cipher x-edge-response-result-type "
               "cs-protocol-version fle-status fle-encrypted-fields c-port time-to-first-byte "
               "x-edge-detailed-result-type sc-content-type sc-content-len sc-range-start "
               "sc-range-end\n";
    return "";
}

// The combined line (without its line feed) in the format, with its line
// feed; a line that is no combined line stays as it is.
inline std::string line_in(const std::string &name, const std::string &line)
{
    combined c;
    if (!split(line, &c))
        return line + "\n";
    when w = date_of(c.date);
    std::string day = w.ok ? ymd(w) : raw_of(c.date), clock = w.ok ? hms(w) : "-";
    std::string epoch = w.ok ? std::to_string(w.epoch) + ".5241024" : json_text(c.date);
    std::string m, t, p;
    request_parts(c.request, &m, &t, &p);
    size_t q = t.find('?');
    std::string path = t.substr(0, q), query = q == std::string::npos ? "" : t.substr(q + 1);
    const std::string vhost = "www.example.com";
    if (name == "vhost_combined")
        return vhost + ":443 " + line + "\n";
    if (name == "w3c") {
        std::string agent = c.agent;
        for (char &ch : agent)
            if (ch == ' ')
                ch = '+';
        return day + " " + clock + " 192.0.2.10 " + m + " " + dash(path) + " " + dash(query) +
               " 443 - " + c.host + " " + p + " " + dash(agent) + " " + dash(c.refer) + " " + vhost +
               " " + c.status + " 0 0 " + c.size + " 15\n";
    }
    if (name == "caddy")
        return "{\"level\":\"info\",\"ts\":" + epoch +
               ",\"logger\":\"http.log.access\",\"msg\":\"handled request\",\"request\":{"
               "\"remote_ip\":" + json_text(c.host) + ",\"remote_port\":\"41342\",\"proto\":" +
               json_text(p) + ",\"method\":" + json_text(m) + ",\"host\":\"" + vhost +
               "\",\"uri\":" + json_text(t) + ",\"headers\":{\"User-Agent\":[" +
               json_text(c.agent) + "],\"Referer\":[" + json_text(c.refer) +
               "],\"Accept\":[\"*/*\"]}},\"bytes_read\":0,\"user_id\":\"\",\"duration\":"
               "0.000929675,\"size\":" + c.size + ",\"status\":" + c.status +
               ",\"resp_headers\":{\"Server\":[\"Caddy\"]}}\n";
    if (name == "elb")
        return "https " + day + "T" + clock + ".186641Z app/my-loadbalancer/50dc6c495c0c9188 " +
               c.host + ":2817 10.0.0.1:80 0.000 0.001 0.000 " + c.status + " " + c.status +
               " 34 " + c.size + " \"" + m + " https://" + vhost + ":443" + t + " " + p + "\" \"" +
               c.agent + "\" ECDHE-RSA-AES128-GCM-SHA256 TLSv1.2 arn:aws:elasticloadbalancing:"
               "us-east-2:123456789012:targetgroup/my-targets/73e2d6bc24d8a067 \"Root=1-58337262-"
               "36d228ad5d99923122bbe354\" \"" + vhost + "\" \"-\" 0 " + day + "T" + clock +
               ".184000Z \"forward\" \"-\" \"-\" \"10.0.0.1:80\" \"200\" \"-\" \"-\"\n";
    if (name == "cloudfront")
        return day + "\t" + clock + "\tFRA56-P1\t" + c.size + "\t" + c.host + "\t" + m +
               "\td111111abcdef8.cloudfront.net\t" + dash(path) + "\t" + c.status + "\t" +
               dash(c.refer) + "\t" + dash(cloudfront_text(c.agent)) + "\t" + dash(query) +
               "\t-\tHit\tSOX4xwn4XV6Q4rgb7XiVGOHms_BGlTAC4KyHmureZmBNrjGdRLiNIQ==\t" + vhost +
               "\thttps\t180\t0.001\t-\tTLSv1.3\tTLS_AES_128_GCM_SHA256\tHit\t" + p +
               "\t-\t-\t11040\t0.001\tHit\ttext/html\t" + c.size + "\t-\t-\n";
    if (name == "apache")
        return vhost + " " + c.host + " - - [" + c.date + "] \"" + m + " " + path +
               (query.empty() && q == std::string::npos ? "" : "?" + query) + " " + p + "\" " +
               c.status + " " + c.size + " \"" + c.refer + "\" \"" + c.agent + "\" 1520\n";
    if (name == "nginx")
        return day + "T" + clock + "+00:00 " + c.host + " " + vhost + " \"" + c.request +
               "\" " + c.status + " " + c.size + " \"" + c.refer + "\" \"" + c.agent + "\" 0.005\n";
    return line + "\n";
}

// The combined line whose figures the line in the format gives, with its line feed.
inline std::string reference_line(const std::string &name, const std::string &line)
{
    combined c;
    if (!split(line, &c))
        return line + "\n";
    if (name == "elb")
        c.refer = "-";
    if (name == "w3c")
        for (char &ch : c.agent)
            if (ch == '+')
                ch = ' ';
    return c.host + " - - [" + c.date + "] \"" + c.request + "\" " + c.status + " " + c.size +
           " \"" + c.refer + "\" \"" + c.agent + "\"\n";
}

}  // namespace format_log
