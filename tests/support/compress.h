// tests/support/compress.h -- gzip and bzip2 of a text, as rotated logs hold it.
#pragma once

#include <bzlib.h>
#include <zlib.h>

#include <string>

// window_bits as deflateInit2 takes them: 16 + MAX_WBITS a gzip member,
// -MAX_WBITS the raw deflate data alone.
inline std::string deflated(const std::string &in, int window_bits)
{
    z_stream z = {};
    deflateInit2(&z, 6, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, (uLong)in.size()) + 64, '\0');
    z.next_in = (Bytef *)in.data();
    z.avail_in = (uInt)in.size();
    z.next_out = (Bytef *)out.data();
    z.avail_out = (uInt)out.size();
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string gzip_of(const std::string &in) { return deflated(in, 16 + MAX_WBITS); }

inline std::string bzip2_of(const std::string &in)
{
    std::string out(in.size() + in.size() / 100 + 1024, '\0');
    unsigned len = (unsigned)out.size();
    BZ2_bzBuffToBuffCompress(out.data(), &len, (char *)in.data(), (unsigned)in.size(), 9, 0, 0);
    out.resize(len);
    return out;
}
