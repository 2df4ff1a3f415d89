// Builds ZIP archives in memory for the tests: members stored or deflated,
// with the sizes a hostile writer may misstate.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ZipBuilder
{
public:
    enum class Method
    {
        Stored,
        Deflated
    };
    // declaredSize replaces the true inflated size in both headers when set.
    ZipBuilder& Add(const std::string& name, const std::string& content, Method method = Method::Deflated,
                    const uint32_t* declaredSize = nullptr);
    std::string Build() const;

private:
    struct Entry
    {
        std::string name;
        std::string data; // as stored
        uint32_t crc, size, method, offset;
    };
    std::vector<Entry> m_entries;
    std::string m_body;
};
