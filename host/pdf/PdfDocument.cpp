#include "PdfDocument.h"
#include <memory>
#include <new>
#include <qpdf/QPDFExc.hh>

PdfOpen OpenPdf(QPDF& pdf, ByteSource& source)
{
    char header[5];
    if (!ReadExactly(source, 0, header, sizeof(header)) || std::string(header, 5) != "%PDF-") return PdfOpen::NotPdf;
    try {
        pdf.setAttemptRecovery(false);
        pdf.setSuppressWarnings(true);
        pdf.processInputSource(std::make_shared<ByteSourceInput>(source), "");
        return PdfOpen::Opened;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const QPDFExc& failure) {
        if (failure.getErrorCode() == qpdf_e_password) return PdfOpen::PasswordRequired;
    } catch (const std::exception&) {}
    return PdfOpen::NotPdf;
}
