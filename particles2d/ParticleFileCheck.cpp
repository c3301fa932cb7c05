/*
 * Compares a parsed particle dictionary with fixed tables of keys and logs one line for each
 * unknown key and for each number key whose value cannot be a number. Each table row pairs a key
 * with a kind. checkDictionary looks every key up, and checkValue acts on the kind, going back
 * into checkDictionary with a smaller table for a key frame, its colour and its size. The path of
 * the nested key is passed down, so that a line can name the exact place. Nothing is kept between
 * calls, and the dictionary is not changed.
 */
#include "particles2d/ParticleFileCheck.h"

#include <initializer_list>
#include <string_view>

#include "files/FileMistake.h"
#include "files/PlistValue.h"

namespace engine {

namespace {

// Chooses the branch of checkValue. Number is the one kind whose own value can be reported;
// Frames, Color and Size lead to lines about the keys inside their dictionary.
enum class Kind {
    Number,
    Other,   // texts and switches: any value reads
    Frames,  // a dictionary of key frames, each checked against kFrameKeys
    Color,   // a key frame's colour dictionary
    Size,    // a key frame's size dictionary
};

struct KeyRule {
    const char* key;
    Kind kind;
};

using Rules = std::initializer_list<KeyRule>;

// Every key the system and its twin read, and the designers' keys the reader passes over.
constexpr Rules kFileKeys = {
    {"maxParticles", Kind::Number}, {"emitterType", Kind::Number}, {"duration", Kind::Number},
    {"configName", Kind::Other}, {"angle", Kind::Number}, {"angleVariance", Kind::Number},
    {"blendFuncSource", Kind::Number}, {"blendFuncDestination", Kind::Number},
    {"startColorRed", Kind::Number}, {"startColorGreen", Kind::Number}, {"startColorBlue", Kind::Number},
    {"startColorAlpha", Kind::Number}, {"startColorVarianceRed", Kind::Number},
    {"startColorVarianceGreen", Kind::Number}, {"startColorVarianceBlue", Kind::Number},
    {"startColorVarianceAlpha", Kind::Number}, {"finishColorRed", Kind::Number},
    {"finishColorGreen", Kind::Number}, {"finishColorBlue", Kind::Number}, {"finishColorAlpha", Kind::Number},
    {"finishColorVarianceRed", Kind::Number}, {"finishColorVarianceGreen", Kind::Number},
    {"finishColorVarianceBlue", Kind::Number}, {"finishColorVarianceAlpha", Kind::Number},
    {"startParticleSize", Kind::Number}, {"startParticleSizeVariance", Kind::Number},
    {"finishParticleSize", Kind::Number}, {"finishParticleSizeVariance", Kind::Number},
    {"sourcePositionVariancex", Kind::Number}, {"sourcePositionVariancey", Kind::Number},
    {"rotationStart", Kind::Number}, {"rotationStartVariance", Kind::Number}, {"rotationEnd", Kind::Number},
    {"rotationEndVariance", Kind::Number}, {"particleLifespan", Kind::Number},
    {"particleLifespanVariance", Kind::Number}, {"emissionRate", Kind::Number},
    {"useFrameLifeInPercent", Kind::Other}, {"frames", Kind::Frames},
    {"startSynchronousColorsFlag", Kind::Other}, {"finishSynchronousColorsFlag", Kind::Other},
    {"rotationSpeed", Kind::Number}, {"rotationIsDir", Kind::Other}, {"gravityx", Kind::Number},
    {"gravityy", Kind::Number}, {"speed", Kind::Number}, {"speedVariance", Kind::Number},
    {"radialAcceleration", Kind::Number}, {"radialAccelVariance", Kind::Number},
    {"tangentialAcceleration", Kind::Number}, {"tangentialAccelVariance", Kind::Number},
    {"maxRadius", Kind::Number}, {"maxRadiusVariance", Kind::Number}, {"minRadius", Kind::Number},
    {"minRadiusVariance", Kind::Number}, {"rotatePerSecond", Kind::Number},
    {"rotatePerSecondVariance", Kind::Number}, {"scaleX", Kind::Number}, {"scaleY", Kind::Number},
    {"textureUNum", Kind::Number}, {"textureVNum", Kind::Number}, {"UVLoopNum", Kind::Number},
    {"startSizeFactor", Kind::Number}, {"finishSizeFactor", Kind::Number}, {"textureFileName", Kind::Other},
    {"textureImageData", Kind::Other},
    // Written by the designers, not used here: the emitter stands where its node is.
    {"sourcePositionx", Kind::Other}, {"sourcePositiony", Kind::Other}, {"yCoordFlipped", Kind::Other},
};
// The color and size rows lead on to the two tables below, so the deepest path has four parts, as
// in "frames/first/color/colorRed".
constexpr Rules kFrameKeys = {
    {"lifeTimeIndex", Kind::Number}, {"lifeTimeVarianceIndex", Kind::Number},
    {"synchronousColorsFlag", Kind::Other}, {"color", Kind::Color}, {"size", Kind::Size},
};
// This table and the next hold number keys alone, which is what ends the recursion.
constexpr Rules kColorKeys = {
    {"colorRed", Kind::Number}, {"colorGreen", Kind::Number}, {"colorBlue", Kind::Number},
    {"colorAlpha", Kind::Number}, {"colorVarianceRed", Kind::Number}, {"colorVarianceGreen", Kind::Number},
    {"colorVarianceBlue", Kind::Number}, {"colorVarianceAlpha", Kind::Number},
};
constexpr Rules kSizeKeys = {
    {"particleSize", Kind::Number}, {"particleSizeVariance", Kind::Number}, {"sizeFactor", Kind::Number},
};

// Exact, case-sensitive search from the front of the table. The returned pointer stays valid after
// the call, because it points into the static array behind the table and not into the copied list.
const KeyRule* ruleOf(Rules rules, const std::string& key) {
    for (const KeyRule& rule : rules)
        if (key == rule.key) return &rule;
    return nullptr;
}

// Gets the same table the lookup failed in, so a mistyped colour key is compared with colour keys
// and not with those of the whole file.
std::string expectedFor(Rules rules, const std::string& key) {
    return nearestKnownKey(rules, [](const KeyRule& rule) { return std::string_view(rule.key); }, key,
                           "a key of the particle reader");
}

// Declared ahead because checkValue and checkDictionary call each other.
void checkDictionary(const ValueMap& map, Rules rules, const std::string& file, const std::string& prefix);

// The where text is the full path of the key and serves the messages alone; the rule has already
// been found by the bare key.
void checkValue(const KeyRule& rule, const Value& value, const std::string& file, const std::string& where) {
    const bool dictionary = value.getType() == Value::Type::Map;
    switch (rule.kind) {
    case Kind::Number:
        // A string is judged by its text, a dictionary or an array by its type. A value of another
        // type passes without a line.
        if (value.getType() == Value::Type::String && !isWholeNumber(value.asString(), false))
            logFileMistake(file, "key " + quotedWord(where), quotedWord(value.asString()), "a number");
        else if (dictionary || value.getType() == Value::Type::Vector)
            logFileMistake(file, "key " + quotedWord(where), dictionary ? "a dictionary" : "an array", "a number");
        return;
    case Kind::Frames:
        if (!dictionary) return;
        // Frame names are free, so they are not looked up, but they do join the path: a wrong key
        // "sise" in the frame "first" is reported as "frames/first/sise". An entry that is no
        // dictionary is passed over.
        for (const auto& [name, frame] : value.asValueMap())
            if (frame.getType() == Value::Type::Map) checkDictionary(frame.asValueMap(), kFrameKeys, file, where + "/" + name);
        return;
    case Kind::Color:
        if (dictionary) checkDictionary(value.asValueMap(), kColorKeys, file, where);
        return;
    case Kind::Size:
        if (dictionary) checkDictionary(value.asValueMap(), kSizeKeys, file, where);
        return;
    case Kind::Other: return;
    }
}

// prefix names the dictionary inside the file ("frames/first"); empty for the file's own.
void checkDictionary(const ValueMap& map, Rules rules, const std::string& file, const std::string& prefix) {
    for (const auto& [key, value] : map) {
        // At the file's own level the prefix is empty and the key stands alone, without a leading
        // slash. Deeper down, "frames/first" and "size" give "frames/first/size".
        const std::string where = prefix.empty() ? key : prefix + "/" + key;
        if (const KeyRule* rule = ruleOf(rules, key))
            checkValue(*rule, value, file, where);
        else
            logFileMistake(file, "key " + quotedWord(where), "an unknown key", expectedFor(rules, key));
    }
}

}  // namespace

// The file name is a label for the log lines; nothing is opened here.
void reportParticleFileMistakes(const ValueMap& dictionary, const std::string& file) {
    checkDictionary(dictionary, kFileKeys, file, std::string());
}

}  // namespace engine
