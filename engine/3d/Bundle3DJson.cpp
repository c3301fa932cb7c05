// ".c3t" files: the JSON form of the binary model file. Members are type-checked: a required
// member of the wrong type fails its section instead of being read as something else.
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cstdio>

#include "engine/3d/Bundle3D.h"
#include "engine/3d/Bundle3DJson.h"
#include "engine/base/Log.h"
#include "files/FileMistake.h"
#include "files/FileUtils.h"

namespace engine {
namespace {

using JsonValue = rapidjson::Value;
// The longest index list one sub-mesh gets. It is a multiple of three (65535 = 3 * 21845), so
// cutting a triangle list at this length never splits a triangle between two chunks.
constexpr size_t kIndexChunk = 65535;

// Null stands for both an absent member and a value that is not an object. The IsObject test has
// to come first, since rapidjson asserts when FindMember is called on anything else. A member
// whose value is JSON null does count as present. The pointer leads into the document and lasts no
// longer than it does.
const JsonValue* member(const JsonValue& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// For sections where absent and wrongly typed mean the same to the caller. No flag is set, so use
// Fields::list where the two must be told apart.
const JsonValue* array(const JsonValue& object, const char* name) {
    const JsonValue* v = member(object, name);
    return v && v->IsArray() ? v : nullptr;
}

// A present member of the wrong type sets bad; an absent one leaves the default.
struct Fields {
    // Once set it stays set, so a caller can read a batch of members and test it once at the end.
    // One Fields is passed through a whole section, nested calls included, and a mistake deep down
    // is still seen at the top.
    bool bad = false;

    // Copies by stored length, so a string with an embedded zero character is not cut short.
    // Absent and empty give the same result.
    std::string string(const JsonValue& object, const char* name) {
        const JsonValue* v = member(object, name);
        if (!v) return {};
        if (!v->IsString()) return bad = true, std::string();
        return {v->GetString(), v->GetStringLength()};
    }
    float number(const JsonValue& object, const char* name, float otherwise = 0) {
        const JsonValue* v = member(object, name);
        if (!v) return otherwise;
        if (!v->IsNumber()) return bad = true, otherwise;
        return static_cast<float>(v->GetDouble());
    }
    // IsInt holds only for whole numbers written as such and within the range of int: 15 is taken,
    // while 15.0 and 3000000000 set bad.
    int integer(const JsonValue& object, const char* name, int otherwise = 0) {
        const JsonValue* v = member(object, name);
        if (!v) return otherwise;
        if (!v->IsInt()) return bad = true, otherwise;
        return v->GetInt();
    }
    const JsonValue* list(const JsonValue& object, const char* name) {
        const JsonValue* v = member(object, name);
        if (v && !v->IsArray()) bad = true;
        return v && v->IsArray() ? v : nullptr;
    }
    // A list shorter than 16 keeps the default matrix's values in the entries it does not reach,
    // and entries past the sixteenth are ignored. One entry that is no number discards what was
    // read and sets bad.
    Mat4 matrix(const JsonValue& object, const char* name) {
        Mat4 m;
        const JsonValue* v = list(object, name);
        if (!v) return m;
        for (rapidjson::SizeType i = 0; i < v->Size() && i < 16; ++i) {
            if (!(*v)[i].IsNumber()) return bad = true, Mat4();
            m.m[i] = static_cast<float>((*v)[i].GetDouble());
        }
        return m;
    }
    // Unlike the other readers this one treats an absent member as a mistake, so test with
    // member() first where the value is optional. Extra entries are ignored. After a failure, out
    // may be partly written and must not be used.
    bool floats(const JsonValue& object, const char* name, float* out, rapidjson::SizeType count) {
        const JsonValue* v = list(object, name);
        if (!v || v->Size() < count) return bad = true, false;
        for (rapidjson::SizeType i = 0; i < count; ++i) {
            if (!(*v)[i].IsNumber()) return bad = true, false;
            out[i] = static_cast<float>((*v)[i].GetDouble());
        }
        return true;
    }
    // Absent reads as false, as does a wrong type, which also sets bad.
    bool boolean(const JsonValue& object, const char* name) {
        const JsonValue* v = member(object, name);
        if (v && !v->IsBool()) bad = true;
        return v && v->IsBool() && v->GetBool();
    }
};

// A mesh without the list is accepted with no attributes. Because f is shared with the caller, a
// mistake recorded earlier in the section makes this return false too.
bool readAttributes(Fields& f, const JsonValue& mesh, MeshData& data) {
    const JsonValue* attributes = f.list(mesh, "attributes");
    if (!attributes) return !f.bad;
    data.attribCount = static_cast<int>(attributes->Size());
    data.attribs.resize(attributes->Size());
    for (rapidjson::SizeType i = 0; i < attributes->Size(); ++i) {
        const JsonValue& a = (*attributes)[i];
        MeshVertexAttrib& attrib = data.attribs[i];
        attrib.size = f.integer(a, "size");
        // Checked before the multiplication below, which therefore stays within 0 to 256 bytes.
        if (attrib.size < 0 || attrib.size > 64) return false;
        // Four bytes for each component: a size of 3 gives 12.
        attrib.attribSizeBytes = attrib.size * 4;
        attrib.type = parseGLType(f.string(a, "type"));
        // An unknown attribute name gives -1 and an unknown type name gives 0. Neither fails the
        // mesh.
        attrib.vertexAttrib = parseGLProgramAttribute(f.string(a, "attribute"));
    }
    return !f.bad;
}

// The entries from..from+count; on a value that is no index, its entry (from 0) in bad.
bool readIndices(const JsonValue& list, size_t from, size_t count, std::vector<uint16_t>& out, size_t* bad = nullptr) {
    // The caller must keep from + count within the list, since the loop indexes it without a check
    // of its own. On failure the entries after the bad one are still zero.
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const JsonValue& v = list[static_cast<rapidjson::SizeType>(from + i)];
        // IsUint turns away negative and fractional values; the second test keeps the cast to 16
        // bits from wrapping, as 65536 would become 0.
        if (!v.IsUint() || v.GetUint() > 0xFFFF) {
            if (bad) *bad = from + i;
            return false;
        }
        out[i] = static_cast<uint16_t>(v.GetUint());
    }
    return true;
}

// What the reader wanted where it stopped, in the words of a file-mistake line.
std::string expectedAtParseError(rapidjson::ParseErrorCode code) {
    switch (code) {
    case rapidjson::kParseErrorDocumentEmpty: return "a JSON document";
    case rapidjson::kParseErrorValueInvalid: return "a JSON value";
    case rapidjson::kParseErrorObjectMissName: return "a member name in quotes";
    case rapidjson::kParseErrorObjectMissColon: return "a ':' after the member name";
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket: return "a ',' or '}' after an object member";
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket: return "a ',' or ']' after an array element";
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex: return "four hexadecimal digits after '\\u'";
    case rapidjson::kParseErrorStringEscapeInvalid: return "an escape the JSON text takes after '\\'";
    case rapidjson::kParseErrorStringMissQuotationMark: return "the '\"' that ends the string";
    case rapidjson::kParseErrorStringInvalidEncoding: return "UTF-8 text";
    case rapidjson::kParseErrorNumberMissFraction: return "digits after the '.'";
    case rapidjson::kParseErrorNumberMissExponent: return "digits in the exponent";
    // Codes without a wording here fall back to rapidjson's own English text.
    default: return rapidjson::GetParseError_En(code);
    }
}

// Needs the file's text as it was before parsing, because the line, column and quoted character
// are all taken from it at the parser's byte offset.
void reportJsonParseError(const std::string& path, const std::string& text, const rapidjson::Document& doc) {
    const size_t offset = std::min(doc.GetErrorOffset(), text.size());
    // The search starts one byte before the offset, so an error on a line break itself belongs to
    // the line that break ends. Offset 0 is handled apart, as 0 - 1 would wrap to the largest
    // size_t.
    const size_t lineStart = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    // Counted from 1, in bytes. For "{", a line break, then "  x}", the error at byte 4 has its
    // line break at byte 1, so the column is 4 - 2 + 1 = 3. On the first line there is no break to
    // find and the column is the offset plus one.
    const size_t column = offset - (lineStart == std::string::npos || offset == 0 ? 0 : lineStart + 1) + 1;
    const std::string where = "line " + std::to_string(TextLineCounter(text).lineOf(offset)) + ", column " +
                              std::to_string(column) + " (byte " + std::to_string(offset) + ")";
    // The end-of-text test must precede substr's result being quoted: at the end there is no
    // character to show.
    const std::string found = text.empty()              ? "an empty file"
                              : offset >= text.size() ? "the end of the file"
                                                      : quotedWord(shownName(text.substr(offset, 1)));
    logFileMistake(path, where, found, expectedAtParseError(doc.GetParseError()));
}

// Names a value's type for the "found" part of a mistake line. Once the five tests fail, null is
// the one JSON type left.
std::string jsonKindOf(const JsonValue& value) {
    if (value.IsObject()) return "an object";
    if (value.IsArray()) return "an array";
    if (value.IsString()) return "a string";
    if (value.IsNumber()) return "a number";
    if (value.IsBool()) return "true or false";
    return "null";
}

}  // namespace

// Parses the file and settles the version, which later decides the keys and units the section
// loaders use. The sections themselves are read afterwards from m_json, so this must succeed
// before they are called.
bool Bundle3D::loadJson(const std::string& path) {
    clear();
    m_json = std::make_unique<JsonModel>();
    FileUtils* files = FileUtils::getInstance();
    // Kept in m_json beside the document because an in-situ parse leaves the document's strings
    // pointing into this buffer. Changing or freeing the text while the document is in use would
    // leave them dangling.
    m_json->text = files->getStringFromFile(path, true);
    rapidjson::Document& doc = m_json->document;
    // The flag ends the parse once the root value is complete, so text after the closing brace is
    // not reported as an error.
    if (doc.ParseInsitu<rapidjson::kParseStopWhenDoneFlag>(m_json->text.data()).HasParseError()) {
        // A file that is not there is told by the caller; one that is there and does not parse
        // says where. The parse wrote into its copy: the lines are counted on the file's own text.
        if (files->isFileExist(path)) reportJsonParseError(path, files->getStringFromFile(path, true), doc);
        return clear(), false;
    }
    if (!doc.IsObject()) {
        logFileMistake(path, "top", jsonKindOf(doc), "a JSON object");
        return clear(), false;
    }
    const JsonValue* version = member(doc, "version");
    // An array under "version" marks the older layout. It carries no version text to parse, so
    // fixed values are filled in.
    if (version && version->IsArray()) {
        m_version = "1.2";
        m_minorVersion = 1;
        return true;
    }
    int major = 0, minor = 0;
    // Both parts are read as whole numbers, so "0.10" gives minor 10, which is above the 7 of
    // "0.7"; comparing them as decimals would reverse that. Text after the second number is
    // ignored.
    if (!version || !version->IsString() || std::sscanf(version->GetString(), "%d.%d", &major, &minor) != 2) {
        logFileMistake(path, "key 'version'",
                       !version ? "no version" : version->IsString() ? quotedWord(shownName(version->GetString()))
                                                                    : jsonKindOf(*version),
                       "a version such as \"0.7\"");
        return clear(), false;
    }
    m_version = version->GetString();
    m_majorVersion = static_cast<uint8_t>(major);
    m_minorVersion = minor;
    return true;
}

// Reads each mesh in the order attributes, vertices, blend shapes, parts. The parts come last
// because checking their indices and computing their boxes both work on the data filled in before.
// A mistake in a mesh empties the mesh list, so no partial set of meshes is left.
bool Bundle3D::loadMeshDatasJson(MeshDatas& meshes) {
    if (!m_json) return false;
    const JsonValue& doc = m_json->document;
    Fields f;
    if (f.boolean(doc, "aabbMesh")) {
        float lo[3], hi[3];
        // With "aabbMesh" true both corners are required; without it they are not looked at.
        if (!f.floats(doc, "customAABBMin", lo, 3) || !f.floats(doc, "customAABBMax", hi, 3)) return false;
        meshes.useAABBMesh = true;
        meshes.aabb.set({lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]});
    }
    const JsonValue* list = f.list(doc, "meshes");
    if (f.bad) return false;
    // A file without "meshes" loads as one with no meshes. A "meshes" of another type was already
    // refused by the line above.
    if (!list) return true;
    for (const JsonValue& mesh : list->GetArray()) {
        auto data = std::make_unique<MeshData>();
        if (!readAttributes(f, mesh, *data)) return meshes.meshDatas.clear(), false;
        if (const JsonValue* vertices = f.list(mesh, "vertices")) {
            // The total number of floats in the vertex list, not the floats of one vertex: 24
            // vertices of 8 floats give 192.
            data->vertexSizeInFloat = static_cast<int>(vertices->Size());
            data->vertex.reserve(vertices->Size());
            for (const JsonValue& v : vertices->GetArray()) {
                if (!v.IsNumber()) return meshes.meshDatas.clear(), false;
                data->vertex.push_back(static_cast<float>(v.GetDouble()));
            }
        }
        // The "blendshapes" list is looked at only when this index list is present.
        if (const JsonValue* shapeIndices = f.list(mesh, "blendshapeIndices")) {
            for (const JsonValue& v : shapeIndices->GetArray()) {
                if (!v.IsInt()) return meshes.meshDatas.clear(), false;
                // Keeps the low 16 bits, so -1 is stored as 65535.
                data->blendShapeIndices.push_back(v.GetInt() & 0xFFFF);
            }
            const JsonValue* shapes = f.list(mesh, "blendshapes");
            if (shapes && !shapes->Empty()) {
                std::map<int, std::vector<float>> channels;
                for (const JsonValue& shape : shapes->GetArray()) {
                    // Shapes that share an index append to the same channel, and a shape without
                    // an index goes to channel 0. All channels of a mesh form one map in
                    // blendShapes.
                    std::vector<float>& floats = channels[f.integer(shape, "index")];
                    if (const JsonValue* vertex = f.list(shape, "vertex"))
                        for (const JsonValue& v : vertex->GetArray()) {
                            if (!v.IsNumber()) return meshes.meshDatas.clear(), false;
                            floats.push_back(static_cast<float>(v.GetDouble()));
                        }
                }
                data->blendShapes.push_back(std::move(channels));
            }
        }
        const bool meshHasBox = member(mesh, "aabb") != nullptr;
        if (const JsonValue* parts = f.list(mesh, "parts")) {
            for (const JsonValue& part : parts->GetArray()) {
                const JsonValue* id = member(part, "id");
                if (!id || !id->IsString()) return meshes.meshDatas.clear(), false;
                const JsonValue* indices = f.list(part, "indices");
                const size_t count = indices ? indices->Size() : 0;
                // Only a log entry: loading goes on and the part is split below. With 70000
                // indices it becomes two sub-meshes, of 65535 and 4465 indices, both under the
                // part's id.
                if (count > kIndexChunk)
                    logResError(kBundle3DSource, "engine::Bundle3D::loadMeshDatasJson", "ERROR_RES", m_path.c_str(),
                                kResParsing, "Mesh indices of the c3t file is more than 65535!");
                // Where this part's chunks begin. The box loops below start here to reach this
                // part's chunks and leave earlier parts alone.
                const size_t first = data->subMeshIndices.size();
                const std::string partId(id->GetString(), id->GetStringLength());
                for (size_t done = 0; done < count; done += kIndexChunk) {
                    std::vector<uint16_t> chunk;
                    size_t bad = 0;
                    if (!readIndices(*indices, done, std::min(count - done, kIndexChunk), chunk, &bad)) {
                        // The entry position covers the whole part, not the chunk, and is counted
                        // from 1 in the message.
                        logMesh("indices", "part '" + partId + "': entry " + std::to_string(bad + 1) + " of " +
                                               std::to_string(count) + " is not an index from 0 to 65535");
                        return meshes.meshDatas.clear(), false;
                    }
                    // Checked before the chunk is stored. One refused chunk fails the whole
                    // section.
                    if (!indicesFit(*data, chunk, partId, done, count)) return meshes.meshDatas.clear(), false;
                    data->subMeshIndices.push_back(std::move(chunk));
                    // One id per chunk keeps ids and index lists parallel.
                    data->subMeshIds.push_back(partId);
                    // Counts index lists, not indices: a mesh with three one-chunk parts ends with
                    // 3.
                    data->numIndex = static_cast<int>(data->subMeshIndices.size());
                }
                AABB box;
                const JsonValue* given = member(part, "aabb");
                float corners[6];
                // A box of six numbers in the part wins over computing one. Failing that, the box
                // is computed when the part has no "aabb", or when the mesh has one of its own. A
                // part "aabb" of another shape, in a mesh without one, leaves the default box.
                bool computed = !given || meshHasBox;
                if (given && given->IsArray() && given->Size() == 6) {
                    if (!f.floats(part, "aabb", corners, 6)) return meshes.meshDatas.clear(), false;
                    box.set({corners[0], corners[1], corners[2]}, {corners[3], corners[4], corners[5]});
                    computed = false;
                }
                // Merged over all chunks of the part, so the box bounds the part as a whole.
                if (computed)
                    for (size_t c = first; c < data->subMeshIndices.size(); ++c)
                        box.merge(calculateAABB(*data, data->getPerVertexSize(), data->subMeshIndices[c]));
                // The same box is stored once per chunk to keep subMeshAABB parallel to
                // subMeshIndices. A part without indices adds no id, no index list and no box.
                for (size_t c = first; c < data->subMeshIndices.size(); ++c) data->subMeshAABB.push_back(box);
            }
        }
        if (f.bad) return meshes.meshDatas.clear(), false;
        meshes.meshDatas.push_back(std::move(data));
    }
    return true;
}

// The older layout: only the first entry of "mesh" and the first of its "body" are read, giving
// one mesh with one sub-mesh. No sub-mesh id is stored.
bool Bundle3D::loadMeshDatasJsonLegacy(MeshDatas& meshes) {
    if (!m_json) return false;
    Fields f;
    const JsonValue* list = array(m_json->document, "mesh");
    if (!list || list->Empty()) return false;
    const JsonValue& mesh = (*list)[0];
    auto data = std::make_unique<MeshData>();
    if (!readAttributes(f, mesh, *data)) return false;
    const JsonValue* body = array(mesh, "body");
    if (!body || body->Empty()) return false;
    const JsonValue& first = (*body)[0];
    const int size = f.integer(first, "vertexsize");
    const int indexCount = f.integer(first, "indexnum");
    const JsonValue* vertices = f.list(first, "vertices");
    const JsonValue* indices = f.list(first, "indices");
    // The index list is not split here, so a count above 65535 is refused instead.
    if (f.bad || size < 0 || indexCount < 0 || size_t(indexCount) > kIndexChunk) return false;
    // Sizes beyond what the file holds are refused before anything is allocated for them.
    if (size_t(size) > (vertices ? vertices->Size() : 0) + 16 * 1024 * 1024) return false;
    data->vertexSizeInFloat = size;
    // The declared size sets the length. With "vertexsize" 24 and 20 values given, the last four
    // floats stay 0; values beyond the declared size are ignored.
    data->vertex.assign(size, 0.0f);
    for (rapidjson::SizeType i = 0; vertices && i < vertices->Size() && int(i) < size; ++i) {
        if (!(*vertices)[i].IsNumber()) return false;
        data->vertex[i] = static_cast<float>((*vertices)[i].GetDouble());
    }
    // Indices follow the same rule: "indexnum" sets the length, missing entries stay 0 and surplus
    // ones are not read.
    std::vector<uint16_t> list16(indexCount, 0);
    if (indices) {
        std::vector<uint16_t> given;
        if (!readIndices(*indices, 0, std::min<size_t>(indices->Size(), indexCount), given)) return false;
        std::copy(given.begin(), given.end(), list16.begin());
    }
    if (!indicesFit(*data, list16, {}, 0, list16.size())) return false;
    data->subMeshAABB.push_back(calculateAABB(*data, data->getPerVertexSize(), list16));
    data->subMeshIndices.push_back(std::move(list16));
    meshes.meshDatas.push_back(std::move(data));
    return true;
}

// Unlike the mesh section, this list is required. Each record is added only once it has been read
// whole, but records added before a failure stay in the output, so a false result means it should
// be discarded.
bool Bundle3D::loadMaterialsJson(MaterialDatas& materials) {
    if (!m_json) return false;
    Fields f;
    const JsonValue* list = f.list(m_json->document, "materials");
    if (!list) {
        // An animation file given for a model, say: without the list the model does not load.
        const JsonValue* given = member(m_json->document, "materials");
        logFileMistake(m_path, "key 'materials'", given ? jsonKindOf(*given) : "no such key",
                       "an array of the model's materials");
        return false;
    }
    for (const JsonValue& m : list->GetArray()) {
        MaterialData material;
        const JsonValue* id = member(m, "id");
        if (!id || !id->IsString()) return false;
        material.id = id->GetString();
        material.shininess = f.number(m, "shininess");
        // The key is not looked at below minor version 10, which leaves the factor at 0.
        if (m_minorVersion >= 10) material.specularFactor = f.number(m, "specularFactor");
        if (const JsonValue* textures = f.list(m, "textures"))
            for (const JsonValue& t : textures->GetArray()) {
                TextureData texture;
                const JsonValue* name = member(t, "filename");
                // A texture without a file name fails the section; its type and wrap modes are
                // optional, and unknown names there give 0.
                if (!name || !name->IsString()) return false;
                texture.filename = textureFullPath(name->GetString(), "engine::Bundle3D::loadMaterialsJson", false);
                texture.type = parseGLTextureType(f.string(t, "type"));
                texture.wrapS = parseGLType(f.string(t, "wrapModeU"));
                texture.wrapT = parseGLType(f.string(t, "wrapModeV"));
                material.textures.push_back(std::move(texture));
            }
        if (f.bad) return false;
        materials.materials.push_back(std::move(material));
    }
    return true;
}

// Shared by the two older material layouts, which give a file name and nothing else. The wrap
// modes stay 0.
static TextureData diffuse(std::string filename) {
    TextureData texture;
    texture.filename = std::move(filename);
    texture.type = kTextureDiffuse;
    return texture;
}

// Takes one texture, from the first "base" entry of the first material. An empty "material" list
// or a missing "base" is accepted and adds no material.
bool Bundle3D::loadMaterialsJsonV1(MaterialDatas& materials) {
    if (!m_json) return false;
    Fields f;
    const JsonValue* list = array(m_json->document, "material");
    if (!list) return false;
    if (list->Empty()) return true;
    const JsonValue* base = f.list((*list)[0], "base");
    if (!base || base->Empty()) return !f.bad;
    const std::string name = f.string((*base)[0], "filename");
    if (f.bad) return false;
    MaterialData material;
    material.textures.push_back(diffuse(textureFullPath(name, "engine::Bundle3D::loadMaterialsJsonV1", false)));
    materials.materials.push_back(std::move(material));
    return true;
}

// Here "textures" is a single file name in each entry, and all entries become textures of one
// material. That material is added even when the list is empty.
bool Bundle3D::loadMaterialsJsonV2(MaterialDatas& materials) {
    if (!m_json) return false;
    Fields f;
    const JsonValue* list = array(m_json->document, "material");
    if (!list) return false;
    MaterialData material;
    for (const JsonValue& m : list->GetArray())
        material.textures.push_back(
            diffuse(textureFullPath(f.string(m, "textures"), "engine::Bundle3D::loadMaterialsJsonV2", false)));
    if (f.bad) return false;
    materials.materials.push_back(std::move(material));
    return true;
}

namespace {
// Nodes that lack a sub-mesh, material or bone name are left out with their subtree; a member of
// the wrong type, or a tree deeper than the limit, fails the section.
std::unique_ptr<NodeData> parseNodeJson(Fields& f, const JsonValue& value, bool keep, int minor, int depth) {
    // A null result has two meanings, told apart by f.bad: set, the section has failed; clear, the
    // node is merely left out. Callers must test the flag before the pointer. The depth limit also
    // bounds the recursion on a deeply nested file.
    if (depth >= Bundle3D::kMaxNodeDepth || !value.IsObject()) return f.bad = true, nullptr;
    auto node = std::make_unique<NodeData>();
    node->id = f.string(value, "id");
    const Mat4 transform = f.matrix(value, "transform");
    bool skinned = false;
    if (const JsonValue* parts = f.list(value, "parts"))
        for (const JsonValue& p : parts->GetArray()) {
            auto part = std::make_unique<ModelData>();
            part->subMeshId = f.string(p, "meshpartid");
            part->materialId = f.string(p, "materialid");
            // A name of the wrong type also reads as empty, but it has set bad by then, so it
            // fails the section rather than dropping the node.
            if (part->subMeshId.empty() || part->materialId.empty()) return nullptr;
            if (const JsonValue* bones = f.list(p, "bones")) {
                for (const JsonValue& b : bones->GetArray()) {
                    if (!member(b, "node")) return nullptr;
                    part->bones.push_back(f.string(b, "node"));
                    part->invBindPose.push_back(f.matrix(b, "transform"));
                }
                // One part with at least one bone is enough to make the node count as skinned.
                skinned |= !bones->Empty();
            }
            node->modelNodeDatas.push_back(std::move(part));
        }
    // A skinned node gets the default matrix in place of its own, unless the minor version is 0 or
    // keep is set. A node without bones always keeps the transform it was given.
    node->transform = minor <= 0 || keep || !skinned ? transform : Mat4();
    if (const JsonValue* children = f.list(value, "children"))
        for (const JsonValue& c : children->GetArray()) {
            // Passes false for keep, so the caller's choice reaches only the top node of each
            // tree.
            auto child = parseNodeJson(f, c, false, minor, depth + 1);
            if (f.bad) return nullptr;
            if (child) node->children.push_back(std::move(child));
        }
    return f.bad ? nullptr : std::move(node);
}

// Stricter than parseNodeJson: nothing is left out here, and a child that cannot be read fails its
// parents up to the root.
std::unique_ptr<NodeData> parseSkinBoneNodeJson(Fields& f, const JsonValue& value, int depth) {
    if (depth >= Bundle3D::kMaxNodeDepth || !value.IsObject()) return f.bad = true, nullptr;
    auto node = std::make_unique<NodeData>();
    node->id = f.string(value, "id");
    // The transform is read only for nodes marked "extraSkinBone"; the others hold the default
    // matrix even if the file gives one.
    if (f.boolean(value, "extraSkinBone")) node->transform = f.matrix(value, "transform");
    if (const JsonValue* children = f.list(value, "children"))
        for (const JsonValue& c : children->GetArray()) {
            auto child = parseSkinBoneNodeJson(f, c, depth + 1);
            if (!child) return nullptr;
            node->children.push_back(std::move(child));
        }
    return f.bad ? nullptr : std::move(node);
}

// Walks the bone tree from the root down, recording each bone's matrix and its children by index.
// The skin bone names must already be in place, since addBone files any name it does not find
// among them under nodeBoneNames.
bool readSkinHierarchy(Fields& f, SkinData& skin, const JsonValue& value, int depth) {
    if (depth >= Bundle3D::kMaxNodeDepth || !value.IsObject()) return false;
    const Mat4 transform = f.matrix(value, "tansform");
    const int parent = skin.addBone(f.string(value, "id"), &transform);
    // The first node visited is the top one, so it becomes the root; deeper calls find the index
    // already set.
    if (skin.rootBoneIndex < 0) skin.rootBoneIndex = parent;
    if (const JsonValue* children = f.list(value, "children"))
        for (const JsonValue& c : children->GetArray()) {
            // The child is added without a matrix just to learn its index for the parent's list.
            // The recursive call then adds the same name again, finds that entry and supplies the
            // matrix.
            skin.boneChild[parent].push_back(skin.addBone(f.string(c, "id"), nullptr));
            if (!readSkinHierarchy(f, skin, c, depth + 1)) return false;
        }
    return !f.bad;
}
}  // namespace

// Each top-level node goes to the skeleton or the plain list by its "skeleton" flag. Nodes left
// out by parseNodeJson are passed over without failing the section.
bool Bundle3D::loadNodesJson(NodeDatas& nodes, bool keepRootTransform) {
    if (!m_json) return false;
    const JsonValue* list = array(m_json->document, "nodes");
    if (!list) return false;
    Fields f;
    for (const JsonValue& element : list->GetArray()) {
        auto node = parseNodeJson(f, element, keepRootTransform, m_minorVersion, 0);
        if (f.bad) return false;
        if (node) (f.boolean(element, "skeleton") ? nodes.skeleton : nodes.nodes).push_back(std::move(node));
    }
    return true;
}

bool Bundle3D::loadSkinBoneNodesJson(NodeDatas& nodes) {
    if (!m_json) return false;
    const JsonValue* list = array(m_json->document, "skinBoneNodes");
    if (!list) return false;
    Fields f;
    for (const JsonValue& element : list->GetArray()) {
        auto node = parseSkinBoneNodeJson(f, element, 0);
        if (!node) return false;
        nodes.skeleton.push_back(std::move(node));
    }
    return true;
}

bool Bundle3D::loadSkinDataJson(SkinData* skin) {
    if (!m_json) return false;
    const JsonValue* list = array(m_json->document, "skin");
    // Exactly two entries are expected: the first holds the bones, the second the root of the
    // hierarchy.
    if (!list || list->Size() != 2) return false;
    Fields f;
    const JsonValue* bones = f.list((*list)[0], "bones");
    if (!bones) return false;
    for (const JsonValue& bone : bones->GetArray()) {
        const JsonValue* name = member(bone, "node");
        if (!name || !name->IsString()) return false;
        if (skin->getSkinBoneNameIndex(name->GetString()) < 0) skin->skinBoneNames.push_back(name->GetString());
        skin->inverseBindPoseMatrices.push_back(f.matrix(bone, "bindshape"));
    }
    if (f.bad) return false;
    // Has to come after the names are collected and before the hierarchy is read, because addBone
    // writes a skin bone's matrix into its entry here.
    skin->skinBoneOriginMatrices.resize(skin->skinBoneNames.size());
    return readSkinHierarchy(f, *skin, (*list)[1], 0);
}

// Fills the key lists of one clip, adding to whatever the output already holds. On failure it may
// be partly filled.
bool Bundle3D::loadAnimationDataJson(const std::string& id, Animation3DData* animation) {
    if (!m_json) return false;
    const JsonValue* clips = array(m_json->document, legacyMinorVersion() ? "animation" : "animations");
    if (!clips || clips->Empty()) return false;
    Fields f;
    const JsonValue* clip = id.empty() ? &(*clips)[0] : nullptr;
    // An empty id selects the first clip. Otherwise the loop runs to the end, so of several clips
    // with the same id the last is used.
    for (const JsonValue& c : clips->GetArray())
        if (!id.empty() && f.string(c, "id") == id) clip = &c;
    if (!clip || f.bad) return false;
    // A nonzero major version gives key positions as frame numbers; major version 0 gives the
    // times directly.
    const bool frames = m_majorVersion != 0;
    const int maxFrame = frames ? f.integer(*clip, "maxFrame") : 0;
    // Key times divide by the frame count.
    if (frames && maxFrame <= 0) return false;
    // With "maxFrame" 60 the total is 60 / 30 = 2, and a key at frame 15 gets the time 15 / 60 =
    // 0.25, a fraction of the clip. Major version 0 takes "length" and "keytime" as written.
    animation->totalTime = frames ? maxFrame / 30.0f : f.number(*clip, "length");
    if (const JsonValue* bones = f.list(*clip, "bones"))
        for (const JsonValue& bone : bones->GetArray()) {
            const std::string name = f.string(bone, "boneId");
            const JsonValue* keys = f.list(bone, "keyframes");
            if (!keys) continue;
            // Indexing the maps creates the bone's entry in all three, so a bone with only
            // rotation keys still has empty translation and scale lists. A bone without
            // "keyframes" gets no entries.
            animation->translationKeys[name].reserve(keys->Size());
            animation->rotationKeys[name].reserve(keys->Size());
            animation->scaleKeys[name].reserve(keys->Size());
            for (const JsonValue& key : keys->GetArray()) {
                const float t = frames ? float(f.integer(key, "keyframe")) / float(maxFrame) : f.number(key, "keytime");
                float v[4];
                // The member test comes first because floats would count an absent channel as a
                // mistake. A key may carry any mix of the three, so the lists of one bone can
                // differ in length.
                if (member(key, "translation") && f.floats(key, "translation", v, 3))
                    animation->translationKeys[name].push_back({t, {v[0], v[1], v[2]}});
                if (member(key, "rotation") && f.floats(key, "rotation", v, 4))
                    animation->rotationKeys[name].push_back({t, {v[0], v[1], v[2], v[3]}});
                if (member(key, "scale") && f.floats(key, "scale", v, 3))
                    animation->scaleKeys[name].push_back({t, {v[0], v[1], v[2]}});
                if (const JsonValue* morph = f.list(key, "morph"))
                    for (const JsonValue& m : morph->GetArray())
                        animation->blendShapeKeys[name][f.integer(m, "index")].push_back({t, f.number(m, "value")});
                if (f.bad) return false;
            }
        }
    return !f.bad;
}

}  // namespace engine
