#pragma once
// The .c3b form of export models: a header, a reference table telling readers where each section
// starts, then the model header block, meshes, materials and nodes. The plain form stores floats,
// strings and whole matrices; the compact form packs vertices (CompactVertex.h), names nodes by
// 16-bit indices into a name table and drops the last row of every matrix.
#include <cstdint>
#include <map>
#include <string>

#include "engine/3d/ExportModel.h"

namespace engine::fbxconv {

class ReferenceTable {
public:
    struct Entry {
        SectionRef* ref = nullptr;  // the record's, not owned
        std::string id;
        uint32_t type = 0;
        uint32_t offset = 0;
        size_t position = 0;  // where the entry itself was written
    };

    virtual ~ReferenceTable() = default;
    // Ids are unique: a second record with a taken or empty id is not added.
    void add(SectionRef& ref);
    const Entry* find(const std::string& id) const;
    size_t size() const { return m_entries.size(); }
    // The count and every entry in ascending id order, offsets still 0.
    void writeEntries(std::string& out);
    // Each entry's offset from its record, now that the sections are written.
    void patchOffsets(std::string& out) const;

private:
    std::map<std::string, Entry> m_entries;
};

class C3BWriter {
public:
    // The reference ids and types of the model, mesh, material and node sections.
    void buildReferences(modeldata::Model& model);
    // The whole file. False, with the reason, when compact data leaves the compact range.
    bool encode(bool compact, std::string& out, std::string* reason = nullptr);
    // The file under a temporary name, renamed over path only when complete: a failed write
    // leaves an existing file as it was.
    bool write(const std::string& path, bool compact, std::string* reason = nullptr);

private:
    modeldata::Model* m_model = nullptr;
    ReferenceTable m_table;
};

// Compact codes of GL type and attribute names; 0 and -1 (with a line) for unknown names.
uint8_t glTypeCode(const std::string& type);
int attributeCode(const std::string& name);

}  // namespace engine::fbxconv
