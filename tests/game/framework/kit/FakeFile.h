#pragma once

#include "game/framework/qlIFile.h"

#include <map>
#include <memory>
#include <string>

namespace HV50
{

// Files by name in memory, shared between the factory that makes FakeFiles and the test.
using FakeFileContents = std::map<std::string, std::string>;

// A file read from FakeFileContents; only reading (mode 0) opens.
class FakeFile : public qlIFile
{
public:
    explicit FakeFile(std::shared_ptr<FakeFileContents> contents) : m_contents(std::move(contents)) {}

    bool Open(const TString& name, int mode) override;
    int GetLength() override { return m_open ? static_cast<int>(m_bytes.size()) : 0; }
    int Read(void* buffer, int count) override;

private:
    std::shared_ptr<FakeFileContents> m_contents;
    bool m_open = false;
    std::string m_bytes;
    size_t m_position = 0;
};

} // namespace HV50
