/*
 * Reads a layer's tile list and shows only the tiles near the window. The parser turns each record
 * into a tile, then derives tile sizes from the distances between centres. updateTiles works out
 * how much of each tile is in view, unloads those far out and requests those coming in;
 * requestTile builds the child node once the texture is held, and update loads tiles in view that
 * are still pending. A tile's state goes from kNotLoaded through kRequested to kShown, and
 * unloadTile takes it back. Shown nodes are given addresses inside data_.tiles, so tiles must be
 * unloaded before that list is replaced.
 */
#include "tilemap/CCSwMapMap.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "files/FileMistake.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapLayerManager.h"
#include "tilemap/CCSwMapSceneManager.h"
#include "tilemap/MapFileReport.h"
#include "tilemap/MapTokens.h"
#include "tilemap/SwMapLayerTarget.h"

namespace engine {
namespace {

constexpr std::int32_t kTileEdge = 256;

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// ".png" for a name ending so, else everything from the first "."; empty without one.
std::string extensionOf(const std::string& name) {
    // The .png case is separate because of names with several dots: a.b.png gives .png, while
    // a.b.jpg gives .b.jpg.
    if (endsWith(name, ".png")) return ".png";
    const std::size_t dot = name.find('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Row and column from the four digits before the extension; false when they are not digits.
bool readRowAndColumn(const std::string& name, const std::string& extension, std::int32_t& row, std::int32_t& column) {
    // Also keeps the unsigned subtraction below from wrapping round for a short name.
    if (name.size() < extension.size() + 4) return false;
    const std::size_t at = name.size() - extension.size() - 4;
    int digits[4];
    for (int i = 0; i < 4; ++i) {
        const char c = name[at + i];
        if (c < '0' || c > '9') return false;
        digits[i] = c - '0';
    }
    // Digits 1207 give row 12, column 7, so both values stay within 0..99.
    row = digits[0] * 10 + digits[1];
    column = digits[2] * 10 + digits[3];
    return true;
}

std::int32_t narrow(std::int64_t value) { return static_cast<std::int32_t>(value); }

// The line (from 1) of each token of the file.
std::vector<std::size_t> tokenLines(const std::uint8_t* bytes, std::size_t length,
                                    const std::vector<std::string_view>& tokens) {
    // The tokens are views into this same buffer, so a token's distance from the start is its
    // offset in the file. Tokens split from another copy of the bytes would give meaningless
    // offsets.
    const char* text = reinterpret_cast<const char*>(bytes);
    TextLineCounter counter({text, length});
    std::vector<std::size_t> lines;
    lines.reserve(tokens.size());
    for (std::string_view token : tokens) lines.push_back(counter.lineOf(static_cast<std::size_t>(token.data() - text)));
    return lines;
}

// Where a report about one tile points: its line and its image name.
std::string tilePlace(const MapTile& tile) {
    return mapText("line %zu, tile %s", tile.line, shownName(tile.imageName).c_str());
}

// A record's number: its leading sign and digits, reported when the word is not a whole number.
std::int32_t tileNumber(std::string_view word, const char* field, const MapTile& tile, MapTileData& data) {
    const int value = parseMapInt(word);
    // A malformed number is reported but the record is kept with the value that was read.
    if (!isWholeNumber(word, true))
        data.notNumbers.add(tilePlace(tile), mapText("%s for its %s", quotedWord(shownName(word)).c_str(), field),
                            mapText("a whole number (read as %d)", value));
    return value;
}

// A line of words words (the first header of them the map's width and height, or its height)
// whose last left do not make a whole record: they are not read.
void cutLine(std::size_t line, std::size_t words, std::size_t header, std::size_t left, MapTileData& data) {
    // The word count includes the header words. A line of 7 words without a header has 3 left
    // over, so whole is 4 and the report expects 4 or 8 words.
    const std::size_t whole = words - left;
    const char* size = header == 2 ? "the map's width and height, then " : header == 1 ? "the map's height, then " : "";
    const std::string expected =
        whole == 0 ? std::string("4 (a tile's x, y, draw order and image name)")
                   : mapText("%zu or %zu (%s4 a tile: x, y, draw order, image name)", whole, whole + 4, size);
    const std::string rest =
        whole == 0 ? std::string("the line is not read") : mapText("the last %zu %s not read", left, left == 1 ? "is" : "are");
    data.cutLines.add(mapText("line %zu", line), mapText("%zu words", words), expected + "; " + rest);
}

// What the reader of a full layer file took otherwise than written, a line for each kind.
void reportLayerFile(const std::string& path, std::size_t words, const MapTileData& data) {
    if (words < 2)
        reportMapFile(path, "words", mapText("%zu", words), "at least 2 (the map's width and height)");
    for (const MapLayerMistake* mistake : {&data.cutLines, &data.notNumbers, &data.skipped})
        if (mistake->count)
            reportMapFile(path, mistake->where + andMore(mistake->count), mistake->found, mistake->expected);
    std::size_t outside = 0, misplaced = 0;
    const MapTile *firstOutside = nullptr, *firstMisplaced = nullptr;
    std::size_t firstAt = 0;
    for (const MapTile& tile : data.tiles) {
        if ((tile.x < 0 || tile.y < 0 || tile.x > data.mapWidth || tile.y > data.mapHeight) && !outside++)
            firstOutside = &tile;
        // The place the name's digits call for, against the place in the file. With 5 columns, row
        // 1, column 2 belongs at index 7 and is reported as tile 8 when it stands elsewhere.
        const std::size_t at = static_cast<std::size_t>(tile.row) * data.columns + tile.column;
        if (at != tile.listedAt && !misplaced++) firstMisplaced = &tile, firstAt = at;
    }
    if (outside)
        reportMapFile(path, tilePlace(*firstOutside) + andMore(outside),
                      mapText("its centre at (%d, %d)", firstOutside->x, firstOutside->y),
                      mapText("a centre inside the picture's %d x %d pixels", data.mapWidth, data.mapHeight));
    if (misplaced)
        reportMapFile(path, tilePlace(*firstMisplaced) + andMore(misplaced),
                      mapText("as tile %zu", firstMisplaced->listedAt + 1),
                      mapText("tile %zu (%d x %d tiles listed row by row from the top, each row from the left)",
                              firstAt + 1, data.rows, data.columns));
}

}  // namespace

CCSwMapMap* CCSwMapMap::create() { return createNode<CCSwMapMap>(); }

bool CCSwMapMap::init() {
    // update() depends on this registration to pick up tiles that are in view but still pending.
    scheduleUpdateWithPriority(INT_MAX);
    return true;
}

CCSwMapMap::~CCSwMapMap() {
    // Gives back the reference that requestTile took for each shown tile.
    for (MapTile& tile : data_.tiles)
        if (tile.target) tile.target->release();
}

// Reads the size alone, which is all a short-form file is used for. A missing height becomes 0,
// and the result is false only when there are no bytes.
bool CCSwMapMap::parseLayerDataX(const std::uint8_t* bytes, std::size_t length, MapTileData& data) {
    if (!bytes || length == 0) return false;
    const std::vector<std::string_view> tokens = splitMapTokens(bytes, length, false);
    data.mapWidth = tokens.size() > 0 ? parseMapInt(tokens[0]) : 0;
    data.mapHeight = tokens.size() > 1 ? parseMapInt(tokens[1]) : 0;
    return true;
}

bool CCSwMapMap::parseLayerData(const std::uint8_t* bytes, std::size_t length, MapTileData& data) {
    if (!parseLayerDataX(bytes, length, data)) return false;
    const std::vector<std::string_view> tokens = splitMapTokens(bytes, length, false);
    const std::vector<std::size_t> lines = tokenLines(bytes, length, tokens);
    // Maps row and column to a position in data.tiles, so the size pass below can find a tile's
    // neighbours whatever the order of the list.
    std::vector<int> index(kMaxTileGrid * kMaxTileGrid, 0);
    bool firstRecord = true;
    std::size_t places = 0;  // tiles listed so far, those the reader left out included
    // After the width and height, each line holds whole records: a word missing from one line
    // costs that line's tile, not every tile after it.
    for (std::size_t first = 2, end = 2; first < tokens.size(); first = end) {
        const std::size_t line = lines[first];
        while (end < tokens.size() && lines[end] == line) ++end;
        // How many of the two size words share this line: 2 when records follow both, 1 when only
        // the height is here, 0 on a plain tile line. Reading lines[1] is in range because the
        // loop needs more than two tokens.
        const std::size_t header = std::size_t{lines[0] == line} + std::size_t{lines[1] == line};
        std::size_t t = first;
        for (; t + 4 <= end; t += 4) {
            MapTile tile;
            tile.line = line;
            tile.listedAt = places++;
            tile.imageName = std::string(tokens[t + 3]);
            tile.x = tileNumber(tokens[t], "x", tile, data);
            tile.y = tileNumber(tokens[t + 1], "y", tile, data);
            tile.c = tileNumber(tokens[t + 2], "draw order", tile, data);
            // Taken from the first record even if that record is skipped further down.
            if (firstRecord) data.name = tile.imageName.substr(0, 4);
            firstRecord = false;
            // The first extension found serves all later tiles, and its length decides where their
            // digits are looked for.
            if (data.extension.empty()) data.extension = extensionOf(tile.imageName);
            // A name without its digits would address the index out of range: the record goes.
            if (!readRowAndColumn(tile.imageName, data.extension, tile.row, tile.column)) {
                data.skipped.add(tilePlace(tile), "no row and column digits",
                                 "4 digits before the extension, row then column (town0203.png: row 2, column 3)");
                continue;
            }
            data.columns = std::max(data.columns, tile.column + 1);
            data.rows = std::max(data.rows, tile.row + 1);
            index[tile.row * kMaxTileGrid + tile.column] = static_cast<int>(data.tiles.size());
            // Both tables store the position the tile is about to get, so they must be filled
            // before push_back. A name listed twice resolves to its last record.
            data.byName[tile.imageName] = data.tiles.size();
            data.tiles.push_back(std::move(tile));
        }
        if (t == end) continue;
        cutLine(line, end - first + header, header, end - t, data);
        // A tile's line short of a word still holds the tile's place.
        if (t == first && header == 0) ++places;
    }
    // The file gives centres only, so sizes are derived outwards from the map's left and top
    // edges. Each step uses the neighbour's finished size, so a left or upper neighbour has to
    // come earlier in the list.
    for (MapTile& tile : data.tiles) {
        if (tile.column == 0) {
            // The first column starts at 0, so a centre at 128 means a width of 256.
            tile.width = narrow(2 * std::int64_t{tile.x});
        } else {
            const MapTile& left = data.tiles[index[tile.row * kMaxTileGrid + tile.column - 1]];
            // Half of both widths lies between two centres. With the left tile at 128 and 256
            // wide, a centre at 384 gives 2 * 256 - 256 = 256, and a narrower last tile at 562
            // after that gives 2 * 178 - 256 = 100.
            tile.width = narrow(2 * (std::int64_t{tile.x} - left.x) - left.width);
        }
        if (tile.row == 0) {
            // Here y grows upwards and row 0 is at the top: on a map 700 high, a centre at 572
            // gives 2 * 128 = 256.
            tile.height = narrow(2 * (std::int64_t{data.mapHeight} - tile.y));
        } else {
            const MapTile& above = data.tiles[index[(tile.row - 1) * kMaxTileGrid + tile.column]];
            tile.height = narrow(2 * (std::int64_t{above.y} - tile.y) - above.height);
        }
    }
    return true;
}

bool CCSwMapMap::loadLayerFile(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readMapFile(path);
    if (bytes.size() == 1)
        reportMapFile(path, "map size", "1 byte", "the map's width and height");
    // Returns before anything is unloaded, so an unreadable or too short file leaves the present
    // layer in place.
    if (bytes.size() < 2) return false;
    // Must come before data_ is replaced: the tiles hold the references to their nodes, and the
    // nodes were given addresses inside the old tiles.
    unloadAllTiles();
    MapTileData data;
    // A path ending in x selects the short form, which yields a size and no tiles, so there is no
    // tile list to report on.
    const bool shortForm = endsWith(path, "x");
    if (!(shortForm ? parseLayerDataX : parseLayerData)(bytes.data(), bytes.size(), data)) return false;
    if (!shortForm) reportLayerFile(path, splitMapTokens(bytes.data(), bytes.size(), false).size(), data);
    fileName_ = path;
    data_ = std::move(data);
    return true;
}

MapTile* CCSwMapMap::gridTile(int row, int column) {
    // The position is computed, not looked up, so it names the right tile only while the file
    // lists a full grid row by row.
    if (row < 0 || column < 0 || row >= data_.rows || column >= data_.columns) return nullptr;
    return tileAt(static_cast<std::size_t>(row) * data_.columns + column);
}

namespace {
// One axis of the pass: view[0]..view[1] against the tile's [low, high]. A tile beyond the
// view takes the extent of its neighbour towards it (computed on demand) without the in-view
// bit; a tile that holds the whole view keeps its extent.
template <class Low, class High>
std::int32_t axisExtent(std::int64_t low, std::int64_t high, const float view[2], std::int32_t current,
                        Low towardsLowSide, High towardsHighSide) {
    const float lo = view[0], hi = view[1];
    const auto within = [&](std::int64_t v) { return lo <= v && v <= hi; };
    // With a view of 100..900, a tile at 256..512 is wholly in view, one at 0..256 gets
    // kTileInView + 156 and one at 768..1024 gets kTileInView + 132.
    if (within(low) || within(high)) {
        if (low >= lo && high <= hi) return kTileWhollyInView;
        if (low < lo) return kTileInView + static_cast<std::int32_t>(static_cast<float>(high) - lo);
        return kTileInView + static_cast<std::int32_t>(hi - static_cast<float>(low));
    }
    // In that example the tile at 1024..1280 takes 132 from its neighbour without the bit, and the
    // one after it gets 0 because its neighbour lacks the bit. This gives a band of one tile
    // around the view a graded value.
    const auto fromNeighbour = [](std::int32_t extent) { return extent & kTileInView ? extent & ~kTileInView : 0; };
    if (high < lo) return fromNeighbour(towardsHighSide());
    if (low > hi) return fromNeighbour(towardsLowSide());
    return current;  // the view lies inside the tile
}
}  // namespace

std::int32_t CCSwMapMap::tileExtent(int row, int column, bool horizontal, const float view[2]) {
    MapTile* tile = gridTile(row, column);
    if (!tile) return 0;
    bool& computed = horizontal ? tile->widthComputed : tile->heightComputed;
    std::int32_t& extent = horizontal ? tile->visibleWidth : tile->visibleHeight;
    // Each axis is computed once per pass; neighbours reached by recursion are served from here
    // afterwards.
    if (computed) return extent;
    // Set before the recursion, so a chain of neighbours that leads back to this tile ends with
    // its present value.
    computed = true;
    if (CCSwMapSceneManager::getInstance()->getLoadAllLayers()) return extent = kTileWhollyInView;
    const std::int64_t centre = horizontal ? tile->x : tile->y;
    const std::int64_t half = (horizontal ? tile->width : tile->height) / 2;
    // Columns grow with x; rows count from the top, so the row on the higher side is row - 1.
    const auto neighbour = [&](int step) {
        return horizontal ? tileExtent(row, column + step, true, view) : tileExtent(row - step, column, false, view);
    };
    extent = axisExtent(centre - half, centre + half, view, extent, [&] { return neighbour(-1); },
                        [&] { return neighbour(1); });
    return extent;
}

bool CCSwMapMap::isBackground() const { return owner_ && owner_->getBackgroundLayer() == this; }

std::uint32_t CCSwMapMap::tileKey(std::size_t index) const {
    const std::uint32_t id = owner_ ? owner_->getInstanceId() : 0;
    // The instance id fills the upper 16 bits, bit 15 marks the background layer and the rest is
    // the tile's index. Id 3, background, index 5 gives 196608 + 32768 + 5 = 229381. The index has
    // to stay below 0x8000 or it would run into the layer bit.
    return id * 65536u + static_cast<std::uint32_t>(index) + (isBackground() ? 0x8000u : 0u);
}

void CCSwMapMap::updateTiles(Vec2 viewPosition) {
    // The extents belong to one view position, so each pass starts by declaring them stale.
    for (MapTile& tile : data_.tiles) tile.widthComputed = tile.heightComputed = false;
    const CCSwMapSceneManager* settings = CCSwMapSceneManager::getInstance();
    const float s = getScaleX();
    const dmath::Size window = Director::getInstance()->getWinSize();
    const Vec2 offset = settings->getMapOffset();
    // Turns the window into the layer's own coordinates. With offset 0, position -500, scale 2 and
    // a window 800 wide, the view runs from 250 to 650.
    const float viewX[2] = {(offset.x - viewPosition.x) / s, (offset.x - viewPosition.x) / s + window.width / s};
    const float viewY[2] = {(offset.y - viewPosition.y) / s, (offset.y - viewPosition.y) / s + window.height / s};
    if (!owner_) return;
    // All extents are finished before any tile is unloaded, because unloadTile zeroes values that
    // a neighbour's extent may be taken from.
    for (int row = 0; row < data_.rows; ++row)
        for (int column = 0; column < data_.columns; ++column) {
            tileExtent(row, column, true, viewX);
            tileExtent(row, column, false, viewY);
        }
    const std::int32_t scope = settings->getDisplayScope();
    // Tiles beyond rows x columns, as duplicates can produce, are not reached by the loops above
    // and so are left out here.
    const std::size_t visited = std::min<std::size_t>(data_.tiles.size(), std::size_t(data_.rows) * data_.columns);
    for (std::size_t i = 0; i < visited; ++i) {
        MapTile& tile = data_.tiles[i];
        // The gap of 30 stops a tile at the edge from being loaded and unloaded in turn. With a
        // scope of 200, an extent below 200 unloads, 200 to 230 changes nothing, and above 230 on
        // both axes loads.
        if (tile.visibleWidth < scope || tile.visibleHeight < scope) {
            if (tile.target) unloadTile(i);
        } else if (tile.visibleWidth > scope + 30 && tile.visibleHeight > scope + 30 && !tile.target &&
                   tile.state == MapTile::kNotLoaded) {
            // Marks the tile so later passes do not ask again. If the load fails or the texture is
            // already held, the tile stays in this state until update() handles it.
            tile.state = MapTile::kRequested;
            CCSwMapLayerManager::getInstance()->loadTextureForLayer(tile.imageName, tileKey(i));
        }
    }
}

void CCSwMapMap::requestTile(const std::string& imageName, MapTile* tile) {
    if (!tile) tile = findTile(imageName);
    if (!tile) return;
    if (tile->target) {
        tile->state = MapTile::kShown;
        return;
    }
    Texture2D* texture = CCSwMapLayerManager::getInstance()->getTexture(imageName);
    // Nothing is loaded here; without a held texture the tile keeps its state and can be tried
    // again.
    if (!texture) return;
    SwMapLayerTarget* target = SwMapLayerTarget::create(texture);
    if (!target) return;
    Vec2 position(static_cast<float>(tile->x), static_cast<float>(tile->y));
    if (CCSwMapSceneManager::getInstance()->getImagePositionAdjust()) {
        const TextureSize size = texture->getContentSize();
        // Keeps the whole picture inside the map: with a map 1000 wide and a texture 256 wide, x =
        // 950 becomes 872 and x = 100 becomes 128. For a texture wider than the map, the lower
        // bound wins.
        const auto keepInside = [](float v, float half, float extent) { return std::max(half, std::min(v, extent - half)); };
        position.x = keepInside(position.x, size.width / 2, static_cast<float>(data_.mapWidth));
        position.y = keepInside(position.y, size.height / 2, static_cast<float>(data_.mapHeight));
    }
    target->setPosition(position);
    target->setLocalZOrder(tile->c);
    addChild(target, tile->c);
    target->setScale(Director::getInstance()->getContentScaleFactor());
    tile->target = target;
    // A starting value that marks the tile as in view until the next updateTiles pass computes the
    // real extents.
    tile->visibleWidth = tile->visibleHeight = kTileInView;
    // The node receives the addresses of these two fields, so data_.tiles must not grow or be
    // replaced while it is shown.
    target->linkExtents(&tile->visibleWidth, &tile->visibleHeight);
    tile->state = MapTile::kShown;
    // The tile's own reference besides the parent's, so tile->target stays valid even if the node
    // is removed from this layer. unloadTile and the destructor release it.
    target->retain();
}

void CCSwMapMap::unloadTile(std::size_t index) {
    MapTile* tile = tileAt(index);
    if (!tile) return;
    if (tile->target) {
        // Detached first, while the tile's reference still keeps the node alive.
        tile->target->removeFromParentAndCleanup(true);
        tile->target->release();
        tile->target = nullptr;
    }
    // Done even without a node, so a texture that arrived but was never shown is let go too.
    CCSwMapLayerManager::getInstance()->releaseTexture(tile->imageName);
    tile->state = MapTile::kNotLoaded;
    tile->visibleWidth = tile->visibleHeight = 0;
    tile->widthComputed = tile->heightComputed = false;
}

void CCSwMapMap::unloadAllTiles() {
    for (std::size_t i = 0; i < data_.tiles.size(); ++i) unloadTile(i);
}

// Only the keys of names matter; the mapped numbers are not read.
void CCSwMapMap::unloadTilesNotIn(const std::map<std::string, int>& names) {
    for (std::size_t i = 0; i < data_.tiles.size(); ++i)
        if (!names.count(data_.tiles[i].imageName)) unloadTile(i);
}

int CCSwMapMap::findTileIndex(const std::string& imageName) const {
    auto found = data_.byName.find(imageName);
    return found == data_.byName.end() ? -1 : static_cast<int>(found->second);
}

MapTile* CCSwMapMap::findTile(const std::string& imageName) {
    const int index = findTileIndex(imageName);
    // The pointer is good until loadLayerFile replaces the tile list.
    return index < 0 ? nullptr : &data_.tiles[index];
}

int CCSwMapMap::countLoadedTiles() const {
    return static_cast<int>(std::count_if(data_.tiles.begin(), data_.tiles.end(), [](const MapTile& t) { return t.target; }));
}

int CCSwMapMap::countDrawnTiles() const {
    return static_cast<int>(std::count_if(data_.tiles.begin(), data_.tiles.end(), [](const MapTile& t) {
        return t.target && t.visibleWidth > kTileEdge && t.visibleHeight > kTileEdge;
    }));
}

std::string CCSwMapMap::getTileNameAt(int column, int row) const {
    const std::int64_t unit = CCSwMapSceneManager::getInstance()->getMapUnit();
    // The cell's corner in map pixels, computed in 64 bits so that large cells cannot overflow.
    const std::int64_t px = column * unit, py = row * unit;
    for (const MapTile& tile : data_.tiles) {
        const std::int64_t hw = tile.width / 2, hh = tile.height / 2;
        // The upper bounds are exclusive, so a shared edge belongs to one tile: between 0..256 and
        // 256..512, pixel 256 is in the second. If tiles overlap, the first listed wins.
        if (px >= tile.x - hw && px < tile.x + hw && py >= tile.y - hh && py < tile.y + hh) return tile.imageName;
    }
    return {};
}

std::string CCSwMapMap::getTileStatus(const std::string& imageName) const {
    const int index = findTileIndex(imageName);
    if (index < 0) return "can not find layer";
    const MapTile& tile = data_.tiles[index];
    // -1 means no node, 1 a node that is a child of this layer, 0 a node that is not.
    const int parent = !tile.target ? -1 : tile.target->getParent() == this ? 1 : 0;
    char line[512];
    std::snprintf(line, sizeof line, "img=%s, target=%p, status=%d, parent=%d\n", tile.imageName.c_str(),
                  static_cast<const void*>(tile.target), tile.state, parent);
    return line;
}

void CCSwMapMap::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    // With the flag off, the layer and all its tiles are left out of drawing.
    if (visitFlag_) Node::visit(parentTransform, parentFlags);
}

void CCSwMapMap::update(float dt) {
    // Waits for the map's first load to finish, so the synchronous loads below do not run
    // alongside it.
    if (!visitFlag_ || !owner_ || owner_->getLoadingState() != CCSwMap::kLoaded) return;
    for (std::size_t i = 0; i < data_.tiles.size(); ++i) {
        MapTile& tile = data_.tiles[i];
        // The same size test as in countDrawnTiles: tiles that are out of view or only in the band
        // around it are left to the asynchronous path.
        if (tile.visibleWidth <= kTileEdge || tile.visibleHeight <= kTileEdge) continue;
        if (tile.state == MapTile::kShown && tile.target && tile.target->getParent() == this) continue;
        if (tile.state == MapTile::kNotLoaded) {
            // Only marks the tile; the synchronous load follows on the next call, unless the tile
            // has been shown by then.
            tile.state = MapTile::kRequested;
            continue;
        }
        // Still pending: load it now, so a tile in view never waits for the worker.
        if (CCSwMapLayerManager::getInstance()->loadTextureNow(tile.imageName)) owner_->onTileReady(tile.imageName, &data_.tiles[i]);
    }
}

}  // namespace engine
