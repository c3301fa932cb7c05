#include "audio/RecognitionReply.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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

std::string dictationLinesAsReply(const std::string& body) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writer.StartObject();
    writer.Key("err_msg");
    writer.String("success.");
    writer.Key("err_no");
    writer.Int(0);
    writer.Key("result");
    writer.StartArray();
    for (std::size_t start = 0;;) {
        const std::size_t end = body.find('\n', start);
        const std::size_t stop = end == std::string::npos ? body.size() : end;
        writer.String(body.data() + start, static_cast<rapidjson::SizeType>(stop - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(out.GetString(), out.GetSize());
}

}  // namespace engine
