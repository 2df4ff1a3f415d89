// Small PDFs built in memory for the tests: numbered objects, a page per
// content stream, and the cross-reference table qpdf reads without recovery.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

class PdfBuilder
{
public:
    // Adds an object; its number is the return value.
    int Add(const std::string& body)
    {
        m_objects.push_back(body);
        return static_cast<int>(m_objects.size());
    }
    static std::string Stream(const std::string& dictionary, const std::string& data)
    {
        return "<<" + dictionary + " /Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream";
    }
    // A page of the given content under a font resource dictionary ("/F1 5 0 R"); filters
    // ("/Filter /FlateDecode") say how content is encoded.
    void AddPage(const std::string& content, const std::string& fonts, const std::string& filters = "")
    {
        const int stream = Add(Stream(filters, content));
        m_pages.push_back(Add("<< /Type /Page /Parent PAGES /MediaBox [0 0 612 792] /Contents " +
                              std::to_string(stream) + " 0 R /Resources << /Font << " + fonts + " >> >> >>"));
    }
    std::string Build()
    {
        std::string kids;
        for (const int page : m_pages) kids += std::to_string(page) + " 0 R ";
        const int pages = Add("<< /Type /Pages /Count " + std::to_string(m_pages.size()) + " /Kids [" + kids + "] >>");
        const int catalog = Add("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
        const std::string parent = std::to_string(pages) + " 0 R";
        std::string pdf = "%PDF-1.4\n";
        std::vector<size_t> offsets;
        for (size_t i = 0; i < m_objects.size(); ++i) {
            std::string body = m_objects[i];
            for (size_t at = body.find("PAGES"); at != std::string::npos; at = body.find("PAGES")) {
                body.replace(at, 5, parent);
            }
            offsets.push_back(pdf.size());
            pdf += std::to_string(i + 1) + " 0 obj\n" + body + "\nendobj\n";
        }
        const size_t xref = pdf.size();
        pdf += "xref\n0 " + std::to_string(m_objects.size() + 1) + "\n0000000000 65535 f \n";
        for (const size_t offset : offsets) {
            char line[24];
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
            pdf += line;
        }
        pdf += "trailer\n<< /Size " + std::to_string(m_objects.size() + 1) + " /Root " + std::to_string(catalog) +
               " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return pdf;
    }

private:
    std::vector<std::string> m_objects;
    std::vector<int> m_pages;
};
