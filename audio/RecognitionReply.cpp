/*
 * Reads the JSON answers of a speech service and builds one in the same shape from plain text
 * lines. The two readers check the type of each member before using it, so malformed input gives a
 * reply without text or an empty token, not an exception. dictationLinesAsReply() writes the
 * members that decodeRecognitionReply() looks for, so one result format serves both kinds of
 * service.
 */
#include "audio/RecognitionReply.h"

#include <rapidjson/document.h>

#include "utils/JsonText.h"

namespace engine {

RecognitionReply decodeRecognitionReply(const std::string& body) {
    RecognitionReply reply;
    rapidjson::Document document;
    if (document.Parse(body.data(), body.size()).HasParseError() || !document.IsObject()) return reply;
    // Looked up through a const value: C++20 finds rapidjson's mutable iterator comparisons ambiguous.
    const rapidjson::Value& root = document;
    const auto number = root.FindMember("err_no");
    if (number != root.MemberEnd() && number->value.IsInt()) reply.errorNumber = number->value.GetInt();
    const auto message = root.FindMember("err_msg");
    const auto result = root.FindMember("result");
    // The order matters: each test makes the next one valid, and the array must be known to be
    // non-empty before element 0 is read. Only that first element becomes the text.
    if (reply.errorNumber != 0 || message == root.MemberEnd() || !message->value.IsString() ||
        std::string(message->value.GetString(), message->value.GetStringLength()) != "success." ||
        result == root.MemberEnd() || !result->value.IsArray() || result->value.Empty() ||
        !result->value[0].IsString())
        return reply;
    reply.text.assign(result->value[0].GetString(), result->value[0].GetStringLength());
    return reply;
}

std::string readAccessToken(const std::string& body) {
    rapidjson::Document document;
    if (document.Parse(body.data(), body.size()).HasParseError() || !document.IsObject()) return "";
    const rapidjson::Value& root = document;
    const auto token = root.FindMember("access_token");
    if (token == root.MemberEnd() || !token->value.IsString()) return "";
    // Copied with its explicit length, so a zero byte inside the string does not cut it short.
    return std::string(token->value.GetString(), token->value.GetStringLength());
}

// Written by hand: rapidjson's writer does pointer arithmetic on its empty stack (undefined
// behaviour the fuzz run's sanitizer stops at), and the reply is a fixed shape.
std::string dictationLinesAsReply(const std::string& body) {
    std::string out = "{\"err_msg\":\"success.\",\"err_no\":0,\"result\":[";
    // Each newline separates two strings: "a\nb" gives ["a","b"], "a\n" gives ["a",""], and an
    // empty body gives [""]. The result array is therefore never empty.
    for (std::size_t start = 0;;) {
        const std::size_t end = body.find('\n', start);
        const std::size_t stop = end == std::string::npos ? body.size() : end;
        // After the first line start is at least 1, so zero marks the one string that needs no
        // comma.
        if (start != 0) out += ',';
        appendJsonString(out, std::string_view(body).substr(start, stop - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    out += "]}";
    return out;
}

}  // namespace engine
