#include "audio/RecognitionReply.h"

#include <rapidjson/document.h>

#include "utils/JsonText.h"

namespace engine {

RecognitionReply decodeRecognitionReply(const std::string& body) {
    RecognitionReply reply;
    rapidjson::Document document;
    if (document.Parse(body.data(), body.size()).HasParseError() || !document.IsObject()) return reply;
    const auto number = document.FindMember("err_no");
    if (number != document.MemberEnd() && number->value.IsInt()) reply.errorNumber = number->value.GetInt();
    const auto message = document.FindMember("err_msg");
    const auto result = document.FindMember("result");
    if (reply.errorNumber != 0 || message == document.MemberEnd() || !message->value.IsString() ||
        std::string(message->value.GetString(), message->value.GetStringLength()) != "success." ||
        result == document.MemberEnd() || !result->value.IsArray() || result->value.Empty() ||
        !result->value[0].IsString())
        return reply;
    reply.text.assign(result->value[0].GetString(), result->value[0].GetStringLength());
    return reply;
}

std::string readAccessToken(const std::string& body) {
    rapidjson::Document document;
    if (document.Parse(body.data(), body.size()).HasParseError() || !document.IsObject()) return "";
    const auto token = document.FindMember("access_token");
    if (token == document.MemberEnd() || !token->value.IsString()) return "";
    return std::string(token->value.GetString(), token->value.GetStringLength());
}

// Written by hand: rapidjson's writer does pointer arithmetic on its empty stack (undefined
// behaviour the fuzz run's sanitizer stops at), and the reply is a fixed shape.
std::string dictationLinesAsReply(const std::string& body) {
    std::string out = "{\"err_msg\":\"success.\",\"err_no\":0,\"result\":[";
    for (std::size_t start = 0;;) {
        const std::size_t end = body.find('\n', start);
        const std::size_t stop = end == std::string::npos ? body.size() : end;
        if (start != 0) out += ',';
        appendJsonString(out, std::string_view(body).substr(start, stop - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    out += "]}";
    return out;
}

}  // namespace engine
