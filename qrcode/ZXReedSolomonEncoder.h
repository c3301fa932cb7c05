#pragma once
// Reed-Solomon error-correction bytes over GF(256), with the generator polynomials cached by
// degree (the generator of degree d has the roots a^0 ... a^(d-1)).
#include <vector>

#include "qrcode/ZXGenericGF.h"

namespace engine::qrcode {

class ZXReedSolomonEncoder : public ZXObject {
public:
    explicit ZXReedSolomonEncoder(ZXGenericGF* field);

    // The head of toEncode is the data; its last ecBytes entries receive the correction bytes.
    // False unless 0 < ecBytes < toEncode.size().
    bool encode(std::vector<int>& toEncode, int ecBytes);

private:
    ZXGenericGFPoly* generator(int degree);

    ZXGenericGF* m_field;
    std::vector<ZXGenericGFPoly*> m_generators;
};

}  // namespace engine::qrcode
