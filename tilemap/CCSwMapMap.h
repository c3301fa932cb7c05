#pragma once
// One tile layer: a large map picture cut into tiles, each its own image file under the
// scene manager's image root. The layer file gives every tile's centre and draw order; sizes
// come from the neighbours. Only tiles near the window are loaded: a visibility pass encodes
// for each tile how much of it (or of its neighbour towards the window) shows, and tiles are
// requested above the display scope + 30 and released below it. Game thread.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/2d/Node.h"

namespace engine {

class CCSwMap;
class SwMapLayerTarget;

// Visible extents: this bit marks a tile in view, the low bits its visible length (256 whole).
constexpr std::int32_t kTileInView = 0x10000000;
constexpr std::int32_t kTileWhollyInView = 0x10000100;
constexpr int kMaxTileGrid = 100;  // rows and columns of a layer, each 0..99

struct MapTile {
    std::int32_t x = 0, y = 0;  // centre in map pixels, y up
    std::int32_t c = 0;         // draw order
    std::int32_t width = 0, height = 0;
    std::string imageName;
    std::int32_t row = 0, column = 0;
    std::int32_t visibleWidth = 0, visibleHeight = 0;
    bool widthComputed = false, heightComputed = false;
    enum State : std::int32_t { kNotLoaded = 0, kRequested = 1, kShown = 2 };
    std::int32_t state = kNotLoaded;
    SwMapLayerTarget* target = nullptr;  // one reference held
    // For the layer file's reports: the line, and the number of tiles listed before this one
    // (those the reader left out included).
    std::size_t line = 0, listedAt = 0;
};

// One kind of what the reader of a layer file took otherwise than written: how often, and the
// first one's report ("<where>: found <found>, expected <expected>").
struct MapLayerMistake {
    std::size_t count = 0;
    std::string where, found, expected;
    void add(std::string atWhere, std::string what, std::string instead) {
        if (count++) return;
        where = std::move(atWhere);
        found = std::move(what);
        expected = std::move(instead);
    }
};

struct MapTileData {
    std::int32_t columns = 0, rows = 0;
    std::vector<MapTile> tiles;
    std::map<std::string, std::size_t> byName;
    // The layer's own values the file sets.
    std::int32_t mapWidth = 0, mapHeight = 0;
    std::string extension;
    std::string name;
    // Lines whose words are not whole records (the rest is not read), numbers that are not whole
    // numbers, and records dropped for a name without its row and column digits.
    MapLayerMistake cutLines, notNumbers, skipped;
};

class CCSwMapMap : public Node {
public:
    static CCSwMapMap* create();
    bool init() override;
    ~CCSwMapMap() override;

    virtual CCSwMap* getOwner() const { return owner_; }
    virtual void setOwner(CCSwMap* owner) { owner_ = owner; }
    virtual bool getVisitFlag() const { return visitFlag_; }
    virtual void setVisitFlag(bool on) { visitFlag_ = on; }
    virtual int getMapWidth() const { return data_.mapWidth; }
    virtual void setMapWidth(int width) { data_.mapWidth = width; }
    virtual int getMapHeight() const { return data_.mapHeight; }
    virtual void setMapHeight(int height) { data_.mapHeight = height; }
    virtual const std::string& getLayerName() const { return data_.name; }
    virtual const std::string& getImageExtension() const { return data_.extension; }
    virtual void setImageExtension(const std::string& extension) { data_.extension = extension; }
    virtual std::pair<int, int> getIntegerPair() const { return integerPair_; }
    virtual void setIntegerPair(std::pair<int, int> pair) { integerPair_ = pair; }
    const std::string& getLayerFileName() const { return fileName_; }

    // The short form when the path ends with "x". False when the file cannot be read or holds
    // fewer than 2 bytes. Unloads every tile of the previous file first. Records cut short or
    // skipped, centres outside the picture and tiles out of row order are reported, a line each.
    bool loadLayerFile(const std::string& path);
    // False only for no bytes.
    static bool parseLayerData(const std::uint8_t* bytes, std::size_t length, MapTileData& data);
    static bool parseLayerDataX(const std::uint8_t* bytes, std::size_t length, MapTileData& data);

    // The visibility pass for a view position, with the load and unload decisions.
    void updateTiles(Vec2 viewPosition);
    // Shows a tile whose texture the layer manager holds (record found by name when null).
    void requestTile(const std::string& imageName, MapTile* tile);
    void unloadTile(std::size_t index);
    void unloadAllTiles();
    // Unloads every tile whose name is not a key of the map.
    void unloadTilesNotIn(const std::map<std::string, int>& names);
    MapTile* findTile(const std::string& imageName);
    // The record index of a name, or -1.
    int findTileIndex(const std::string& imageName) const;
    int countLoadedTiles() const;
    int countDrawnTiles() const;
    const MapTileData& getTileData() const { return data_; }
    std::size_t getTileCount() const { return data_.tiles.size(); }
    MapTile* tileAt(std::size_t index) { return index < data_.tiles.size() ? &data_.tiles[index] : nullptr; }
    // The name of the first tile whose half-open box holds (column, row) x map unit; empty if none.
    std::string getTileNameAt(int column, int row) const;
    // "img=..., target=..., status=..., parent=...\n", or "can not find layer".
    std::string getTileStatus(const std::string& imageName) const;

    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void update(float dt) override;

private:
    // The extent of the tile at (row, column) along one axis, computed once per pass.
    std::int32_t tileExtent(int row, int column, bool horizontal, const float view[2]);
    MapTile* gridTile(int row, int column);
    bool isBackground() const;
    std::uint32_t tileKey(std::size_t index) const;

    CCSwMap* owner_ = nullptr;
    bool visitFlag_ = true;
    std::string fileName_;
    MapTileData data_;
    std::pair<int, int> integerPair_;
};

}  // namespace engine
