/*
 * Assembles a PDF as text: each object is a string, and Build ties the objects together through
 * their numbers. ObjectList hands out a number before the object's body exists, so parents and
 * children can refer to each other in either direction. Page text, image and padding pass through
 * Stream, which adds the length a reader needs. ObjectList::Write comes last, because the
 * cross-reference table needs the byte offset of each finished object.
 */
#include "devserver/SamplePdf.h"

#include <cstdio>

namespace Velmora::DevServer {

namespace {

// Width and height of the square image; ImagePixels multiplies row and column by 4, so 64 is the
// largest side whose values (up to 252) still fit a byte.
constexpr int kImageSide = 64;

// A PDF literal string: backslashes and parentheses escaped.
std::string Literal(const std::string& text) {
    // Without the escapes, a lone parenthesis in a heading would end the string early or leave it
    // open: "a)b" becomes "(a\)b)".
    std::string out = "(";
    for (char c : text) {
        if (c == '\\' || c == '(' || c == ')') out += '\\';
        out += c;
    }
    return out + ")";
}

// /Length counts the data alone, not the line break before "endstream". It is the byte size of
// `data`, so binary pixels and text are handled alike.
std::string Stream(const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// The origin of a page is its bottom left corner, so y falls as lines are added: the heading sits
// at 740, the lines at 710, 694, 678 and so on.
std::string PageContent(const SamplePdf::Page& page, bool withImage) {
    std::string content = "BT /F1 18 Tf 72 740 Td " + Literal(page.Heading) + " Tj ET\n";
    int y = 710;
    for (const auto& line : page.Lines) {
        content += "BT /F1 11 Tf 72 " + std::to_string(y) + " Td " + Literal(line) + " Tj ET\n";
        y -= 16;
    }
    // `cm` scales the one-unit image to 128 by 128 points and places its lower left corner. After
    // two lines y is 678, so the image spans 538 to 666, below the last line at 694. q and Q keep
    // the scaling local.
    if (withImage) content += "q 128 0 0 128 72 " + std::to_string(y - 140) + " cm /Im1 Do Q\n";
    return content;
}

// Three bytes per pixel in RGB order, row by row without padding, 64 * 64 * 3 = 12288 bytes. This
// must match the /DeviceRGB, 8-bit, kImageSide dictionary written in Build.
std::string ImagePixels() {
    std::string pixels;
    for (int row = 0; row < kImageSide; ++row) {
        for (int column = 0; column < kImageSide; ++column) {
            pixels += static_cast<char>(row * 4);
            pixels += static_cast<char>(column * 4);
            pixels += static_cast<char>(160);
        }
    }
    return pixels;
}

// Objects are numbered from 1 in the order they are added.
class ObjectList {
public:
    // Claims the next number with an empty body. Each reserved number needs a Set before Write, or
    // the object is written empty.
    int Reserve() {
        bodies_.emplace_back();
        return static_cast<int>(bodies_.size());
    }
    // `number` must come from Reserve on this list; there is no range check. PDF numbers start at
    // 1, the vector at 0.
    void Set(int number, std::string body) { bodies_[number - 1] = std::move(body); }

    std::string Write(int catalog) const {
        // The four bytes above 127 in the second line are the customary mark that tells tools to
        // treat the file as binary.
        std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
        std::vector<std::size_t> offsets;
        for (std::size_t i = 0; i < bodies_.size(); ++i) {
            // The offset is taken before the object is appended, so it points at the first digit
            // of "N 0 obj".
            offsets.push_back(out.size());
            out += std::to_string(i + 1) + " 0 obj\n" + bodies_[i] + "\nendobj\n";
        }
        const std::size_t xref = out.size();
        // Entry 0 is the head of the free list that the format requires, hence one entry more than
        // there are objects.
        out += "xref\n0 " + std::to_string(bodies_.size() + 1) + "\n0000000000 65535 f \n";
        char entry[32];
        for (auto offset : offsets) {
            // A reader finds entries by multiplication, so each must be exactly 20 bytes: 10
            // digits, space, 5 digits, space, "n", space and line feed.
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
            out += entry;
        }
        out += "trailer\n<< /Size " + std::to_string(bodies_.size() + 1) + " /Root " +
               std::to_string(catalog) + " 0 R >>\nstartxref\n" + std::to_string(xref) +
               "\n%%EOF\n";
        return out;
    }

private:
    std::vector<std::string> bodies_;
};

}  // namespace

// Numbers follow the order of the Reserve calls: catalog 1, page tree 2, font 3, then the optional
// image and padding, then two objects per page. With neither option, the first page is 4 and its
// content 5. Nothing in the members changes, so Build can be called again.
std::string SamplePdf::Build() const {
    ObjectList objects;
    const int catalog = objects.Reserve();
    const int pagesNode = objects.Reserve();
    const int font = objects.Reserve();
    objects.Set(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");

    std::string xObjects;
    if (WithImage) {
        const int image = objects.Reserve();
        objects.Set(image,
                    Stream("/Type /XObject /Subtype /Image /Width " + std::to_string(kImageSide) +
                               " /Height " + std::to_string(kImageSide) +
                               " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                           ImagePixels()));
        xObjects += " /Im1 " + std::to_string(image) + " 0 R";
    }
    if (PaddingBytes > 0) {
        const int padding = objects.Reserve();
        // One gray pixel per row at 8 bits makes one byte per row, so a height of PaddingBytes
        // matches the data exactly. The finished file is larger than PaddingBytes by everything
        // else in it.
        objects.Set(padding, Stream("/Type /XObject /Subtype /Image /Width 1 /Height " +
                                        std::to_string(PaddingBytes) +
                                        " /ColorSpace /DeviceGray /BitsPerComponent 8",
                                    std::string(PaddingBytes, '\x7f')));
        xObjects += " /Pad " + std::to_string(padding) + " 0 R";
    }
    // Every page gets this same dictionary. /XObject is left out when there is neither image nor
    // padding; no page draws /Pad, it only adds bytes.
    const std::string resources = "<< /Font << /F1 " + std::to_string(font) + " 0 R >>" +
                                  (xObjects.empty() ? "" : " /XObject <<" + xObjects + " >>") +
                                  " >>";

    std::vector<int> pageNumbers;
    std::string kids;
    for (std::size_t i = 0; i < Pages.size(); ++i) {
        const int page = objects.Reserve();
        const int content = objects.Reserve();
        objects.Set(content, Stream("", PageContent(Pages[i], WithImage && i == 0)));
        objects.Set(page, "<< /Type /Page /Parent " + std::to_string(pagesNode) +
                              " 0 R /MediaBox [0 0 612 792] /Resources " + resources +
                              " /Contents " + std::to_string(content) + " 0 R >>");
        pageNumbers.push_back(page);
        kids += std::to_string(page) + " 0 R ";
    }
    objects.Set(pagesNode, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                               std::to_string(Pages.size()) + " >>");

    std::string outlineEntry;
    // An outline without pages would have no first or last item, and front() and back() need a
    // non-empty vector.
    if (WithOutline && !Pages.empty()) {
        const int outlines = objects.Reserve();
        std::vector<int> items;
        // All items are reserved before any is written, because each names its successor. With two
        // pages and no image or padding, the outline is 8 and its items 9 and 10: item 9 gets only
        // /Next 10, item 10 only /Prev 9.
        for (std::size_t i = 0; i < Pages.size(); ++i) items.push_back(objects.Reserve());
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::string item = "<< /Title " + Literal(Pages[i].Heading) + " /Parent " +
                               std::to_string(outlines) + " 0 R /Dest [" +
                               std::to_string(pageNumbers[i]) + " 0 R /Fit]";
            if (i > 0) item += " /Prev " + std::to_string(items[i - 1]) + " 0 R";
            if (i + 1 < items.size()) item += " /Next " + std::to_string(items[i + 1]) + " 0 R";
            objects.Set(items[i], item + " >>");
        }
        objects.Set(outlines, "<< /Type /Outlines /First " + std::to_string(items.front()) +
                                  " 0 R /Last " + std::to_string(items.back()) + " 0 R /Count " +
                                  std::to_string(items.size()) + " >>");
        outlineEntry = " /Outlines " + std::to_string(outlines) + " 0 R /PageMode /UseOutlines";
    }
    objects.Set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pagesNode) + " 0 R" +
                             outlineEntry + " >>");
    return objects.Write(catalog);
}

}  // namespace Velmora::DevServer
