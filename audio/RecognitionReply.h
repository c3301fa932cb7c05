#pragma once
// The recognition services' replies, read and written as JSON.
#include <string>
#include <vector>

namespace engine {

struct RecognitionReply {
    std::string text;  // the first result string; empty unless the reply reports success
    int errorNumber = 0;  // 0 when absent or unreadable
};

// {"err_no":N,"err_msg":"success.","result":["text",...]}: the text needs err_no 0 and the
// message "success."; the error number is read whenever it is there.
RecognitionReply decodeRecognitionReply(const std::string& body);
// The "access_token" member of a token reply; empty when there is none.
std::string readAccessToken(const std::string& body);
// The dictation service's lines (split at every line feed, an empty last line included) as the
// token service's result object: {"err_msg":"success.","err_no":0,"result":[lines]}.
std::string dictationLinesAsReply(const std::string& body);

}  // namespace engine
