#pragma once
// What the two recognisers share: the callback that carries an outcome to the front, request
// tags, the audio they send and their POST requests.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace network {
class HttpRequest;
}

class VoiceRecognitionCallback {
public:
    virtual ~VoiceRecognitionCallback() = default;
    // Game thread: ok gives the front status 12 with the text, else 14.
    virtual void onResult(const std::string& filePath, const std::string& text, bool ok);
};

// "%04d" of the advanced sequence (1 … 9998, then 0) followed by the path.
std::string nextRecognitionTag(int& sequence, const std::string& path);
// The path a tag names; empty for a tag of 4 characters or fewer.
std::string tagPath(const std::string& tag);
bool tagIsPcm(const std::string& tag);
// A voice file's AMR-NB bytes (a plain "#!AMR\n" file as it is, the scrambled forms restored);
// empty when the file is none of them.
std::vector<std::uint8_t> voiceAmrBytes(const std::uint8_t* bytes, std::size_t length, const std::string& path);
// A POST with the headers and body, bounded by the time limit (connect and transfer), verified
// against the speech services' certificate setting. The caller sets its callback and sends it.
network::HttpRequest* recognitionPost(const std::string& url, std::vector<std::string> headers, const std::string& tag,
                                      const std::uint8_t* body, std::size_t length, int timeLimitSeconds);
// The whole file, recorded as a load of this frame when the frame-time check is on.
std::vector<std::uint8_t> readSpeechFile(const std::string& path, const char* reader);

}  // namespace engine
