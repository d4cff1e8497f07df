/*
 * Builds a small Debian package in memory: an ar archive whose members are a format version, a
 * gzipped tar with the control file and a gzipped tar without files. Times and owner ids are fixed
 * at zero. If a larger size is asked for, a last member of filler bytes brings the package up to
 * it.
 */
#include "devserver/SamplePackage.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace Velmora::DevServer {

namespace {

constexpr std::size_t kBlock = 512;
constexpr std::size_t kArHeader = 60;

// `value` in octal, right-aligned in `width - 1` digits and a NUL.
void Octal(std::string& block, std::size_t at, std::size_t width, std::size_t value) {
    // For width 8 and value 0644 this writes "0000644" and a NUL.
    std::snprintf(block.data() + at, width, "%0*zo", static_cast<int>(width - 1), value);
}

// One regular file in a ustar archive: its header block and its content padded to a block.
std::string TarFile(std::string_view name, std::string_view content) {
    std::string header(kBlock, '\0');
    // The name must fit the 100 bytes before the mode field.
    header.replace(0, name.size(), name);
    Octal(header, 100, 8, 0644);
    Octal(header, 108, 8, 0);
    Octal(header, 116, 8, 0);
    Octal(header, 124, 12, content.size());
    Octal(header, 136, 12, 0);
    // The checksum is taken with its own field filled with spaces, so this must precede the sum
    // and the other fields must be final by then.
    header.replace(148, 8, 8, ' ');
    header[156] = '0';
    header.replace(257, 6, std::string_view("ustar\0", 6));
    header.replace(263, 2, "00");
    header.replace(265, 4, "root");
    header.replace(297, 4, "root");
    unsigned sum = 0;
    for (const char c : header) sum += static_cast<unsigned char>(c);
    // Writes six digits and a NUL; the eighth byte keeps its space, as the format expects.
    std::snprintf(header.data() + 148, 8, "%06o", sum);
    std::string file = header + std::string(content);
    // Rounds up to whole blocks: 512 header bytes and 700 of content make 1212, padded to 1536.
    file.resize((file.size() + kBlock - 1) / kBlock * kBlock, '\0');
    return file;
}

std::string Gzip(const std::string& bytes) {
    z_stream stream{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip wrapper instead of a zlib one.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("gzip is not available");
    }
    // Large enough for the whole result, so a single deflate call with Z_FINISH is sufficient.
    std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// One member of an ar archive: its 60-byte header and its content, padded to an even size.
std::string ArMember(std::string_view name, std::string_view content) {
    // One byte more than the header, for the NUL that snprintf adds and that is not copied into
    // the member.
    char header[kArHeader + 1];
    std::snprintf(header, sizeof header, "%-16.16s%-12s%-6s%-6s%-8s%-10zu`\n",
                  std::string(name).c_str(), "0", "0", "0", "100644", content.size());
    std::string member(header, kArHeader);
    member += content;
    // The size field above still holds the unpadded length, as ar requires.
    if (member.size() % 2 != 0) member += '\n';
    return member;
}

}  // namespace

std::string SamplePackage::Build(std::string_view version, std::size_t size) {
    const std::string control = "Package: velmora\nVersion: " + std::string(version) +
                                "\nArchitecture: amd64\n"
                                "Maintainer: Velmora maintainers <maintainers@velmora.example>\n"
                                "Description: Velmora desktop client (sample update)\n";
    // Two zero blocks end a tar archive; on their own they form an empty one.
    const std::string end(2 * kBlock, '\0');
    // The member order matters: dpkg expects debian-binary first, then control, then data.
    std::string package = "!<arch>\n";
    package += ArMember("debian-binary", "2.0\n");
    package += ArMember("control.tar.gz", Gzip(TarFile("./control", control) + end));
    package += ArMember("data.tar.gz", Gzip(end));
    // A package of 1000 bytes with size 5000 gets 3940 filler bytes after the 60-byte header. An
    // odd size comes out one byte larger through the even padding, and a size too small to leave
    // room for filler adds nothing.
    if (package.size() + kArHeader < size) {
        package += ArMember("_padding", std::string(size - package.size() - kArHeader, 'P'));
    }
    return package;
}

}  // namespace Velmora::DevServer
