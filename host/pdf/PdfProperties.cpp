#include "PdfProperties.h"
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include "CappedBuffer.h"
#include "PdfDocument.h"
#include "host/photos/XmpMetadata.h"

namespace {

// The largest XMP packet inflated, and the most pages believed.
constexpr size_t kLargestXmp = 4u << 20;
constexpr long long kMostPages = 1000000;

std::string TextOf(QPDFObjectHandle dictionary, const char* key)
{
    QPDFObjectHandle value = dictionary.getKeyIfDict(key);
    return value.isString() ? value.getUTF8Value() : std::string();
}

void ReadXmpStream(QPDFObjectHandle root, DocumentFields& xmp)
{
    QPDFObjectHandle metadata = root.getKeyIfDict("/Metadata");
    if (!metadata.isStream()) return;
    CappedBuffer buffer(kLargestXmp);
    try {
        if (!metadata.pipeStreamData(&buffer, nullptr, 0, qpdf_dl_generalized, true)) return;
    } catch (const std::length_error&) {
        return;
    }
    ReadXmp(std::move(buffer.Bytes()), xmp, XmpKeywords::PdfKeywordsFirst);
}

bool IsDigits(const std::string& text, size_t first, size_t count) noexcept
{
    if (first + count > text.size()) return false;
    for (size_t i = first; i < first + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

void ReadDocument(QPDF& pdf, DocumentFields& fields)
{
    QPDFObjectHandle info = pdf.getTrailer().getKeyIfDict("/Info");
    QPDFObjectHandle root = pdf.getRoot();
    DocumentFields xmp;
    ReadXmpStream(root, xmp);
    Offer(fields.title, TextOf(info, "/Title"));
    Offer(fields.title, xmp.title);
    Offer(fields.creator, TextOf(info, "/Author"));
    Offer(fields.creator, xmp.creator);
    Offer(fields.summary, TextOf(info, "/Subject"));
    Offer(fields.summary, xmp.summary);
    Offer(fields.keywords, TextOf(info, "/Keywords"));
    Offer(fields.keywords, xmp.keywords);
    Offer(fields.copyright, xmp.copyright);
    Offer(fields.date, PdfDateAsTagDate(TextOf(info, "/CreationDate")));
    Offer(fields.date, xmp.date);
    // The page tree's own count: walking the tree would read every page object.
    QPDFObjectHandle count = root.getKeyIfDict("/Pages").getKeyIfDict("/Count");
    if (count.isInteger() && count.getIntValue() > 0 && count.getIntValue() <= kMostPages)
        fields.pageCount = static_cast<uint32_t>(count.getIntValue());
}

} // namespace

std::string PdfDateAsTagDate(const std::string& date)
{
    const size_t start = date.compare(0, 2, "D:") == 0 ? 2 : 0;
    if (!IsDigits(date, start, 4)) return std::string();
    std::string tagDate = date.substr(start, 4);
    // Month, day, hour, minute, second, each with what goes before it.
    static const char* const kSeparators[] = {"-", "-", "T", ":", ":"};
    size_t at = start + 4;
    size_t fields = 0;
    for (; fields < 5 && IsDigits(date, at, 2); ++fields, at += 2) tagDate += kSeparators[fields] + date.substr(at, 2);
    // A zone only after a time: Z, or +HH'mm' with the minutes optional.
    if (fields < 3 || at >= date.size()) return tagDate;
    if (date[at] == 'Z') return tagDate + "Z";
    if ((date[at] != '+' && date[at] != '-') || !IsDigits(date, at + 1, 2)) return tagDate;
    std::string zone = date.substr(at, 3) + ":";
    const size_t minutes = date.size() > at + 3 && date[at + 3] == '\'' ? at + 4 : at + 3;
    zone += IsDigits(date, minutes, 2) ? date.substr(minutes, 2) : "00";
    return tagDate + zone;
}

PdfOpen ReadPdfProperties(ByteSource& source, DocumentFields& fields)
{
    QPDF pdf;
    const PdfOpen opened = OpenPdf(pdf, source);
    if (opened != PdfOpen::Opened) return opened;
    try {
        ReadDocument(pdf, fields);
        return PdfOpen::Opened;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {}
    fields = DocumentFields();
    return PdfOpen::NotPdf;
}
