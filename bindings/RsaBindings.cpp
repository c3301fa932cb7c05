/*
 * Offers RSA encryption, decryption, signing and signature checks to scripts, working on raw
 * bytes. A script first loads a PEM key with an Init method, and the operations then use the key
 * held by that object. Four ciphers and signing share one template that takes the operation as a
 * member pointer, while verification has its own function because it must split its input into
 * data and signature. A failed operation comes back as a (False, error text) pair, not as an
 * exception.
 */
#include "bindings/RsaBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/ByteValues.h"
#include "engine/base/Log.h"
#include "script/StackTrace.h"
#include "utils/RsaCrypto.h"

namespace engine::bindings {

PyTypeObject CRSACryptoType = blankTypeObject("CRSACrypto", 0);

namespace {

using ZQExtends::RSACrypto;
using R = Methods<RSACrypto, "RSACrypto">;
using Operation = bool (RSACrypto::*)(std::string_view, std::string&);
using KeyInit = bool (RSACrypto::*)(std::string_view);

// A PEM text that gives no key names the script line that offered it, after the reader's line.
template <Text Call, KeyInit Init>
Truth initKey(RSACrypto& rsa, std::string pem) {
    // Init is a template argument, so this one body serves the public and the private key.
    const bool read = (rsa.*Init)(pem);
    // The line gives the length of the PEM text and not the text itself, which keeps key material
    // out of the log.
    if (!read)
        logError("ERROR:%s failed! (%zu characters of PEM text, no RSA key in them), py stack:\n: %s", Call.value,
                 pem.size(), Python::GetCurStackTrace().c_str());
    return {read};
}

// Data as str or any bytes-like object.
bool parseData(PyObject* args, std::string& data) {
    Py_buffer view;
    // The s* format takes a str as its UTF-8 bytes. When it fails no buffer is held, so there is
    // nothing to release.
    if (!PyArg_ParseTuple(args, "s*", &view)) return false;
    // Copied by explicit length, so zero bytes inside the data survive. The copy must come before
    // the release, after which view.buf may no longer be read.
    data.assign(static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len));
    PyBuffer_Release(&view);
    return true;
}

// (ok, bytes): the whole output, zero bytes included; the error text on failure.
template <Text Label, Operation Op>
PyObject* run(RSACrypto& rsa, PyObject* args, PyObject*) {
    std::string data, out;
    if (!parseData(args, data)) return Python::argumentError(Label.value);
    // out carries the result on success and the error text on failure, so both outcomes can be
    // returned the same way.
    const bool ok = (rsa.*Op)(data, out);
    return flagAndBytes(ok, out);
}

// The key size in bytes: one byte encrypted with the public key fills exactly one block.
std::size_t publicKeySize(RSACrypto& rsa) {
    std::string block;
    // The length 1 is spelled out because a view made from the bare literal would stop at the zero
    // byte and be empty. Encryption fails when no public key is usable, and the size is then 0.
    return rsa.EncryptByPublicKey(std::string_view("\0", 1), block) ? block.size() : 0;
}

// The bytes are the signed data followed by the signature, which takes the key's size.
PyObject* verify(RSACrypto& rsa, PyObject* args, PyObject*) {
    std::string data, unused;
    if (!parseData(args, data)) return Python::argumentError("RSACrypto::VerifyByPublicKey");
    // The signature has no length field, so its size is derived from the key. With a 2048-bit key
    // that is 256 bytes: of 300 bytes passed in, the first 44 are the data and the last 256 the
    // signature.
    const std::size_t size = publicKeySize(rsa);
    if (size == 0) return flagAndBytes(false, "ERROR: VerifyByPublicKey: InitPublicRSA has not exec!");
    // Also keeps the unsigned subtraction below from wrapping round. Input of exactly the key's
    // size is let through and means a signature over empty data.
    if (data.size() < size) return flagAndBytes(false, "ERROR: VerifyByPublicKey: the signature is missing!");
    // Both parts are views into data, which outlives the call, so nothing is copied.
    const std::string_view all(data);
    const bool ok = rsa.VerifyByPublicKey(all.substr(0, all.size() - size), all.substr(all.size() - size));
    return flagAndBytes(ok, ok ? "" : "ERROR: VerifyByPublicKey: the signature does not match!");
}

// Made with plain new and paired with initOwned in the type definition, unlike the node types,
// which use initWith.
RSACrypto* createRsa(PyObject*, PyObject*) { return new RSACrypto(); }

}  // namespace

void defineRsaType() {
    PyMethodDef* table = buildTable(
        {
            R::def<"InitPublicRSA", initKey<"RSACrypto_InitPublicRSA", &RSACrypto::InitPublicRSA>>(
                {"pem",
                 "Sets the public key from PEM text; whether it was read (False: an error line names the script line)"}),
            R::def<"InitPrivateRSA", initKey<"RSACrypto_InitPrivateRSA", &RSACrypto::InitPrivateRSA>>(
                {"pem",
                 "Sets the private key from PEM text; whether it was read (False: an error line names the script line)"}),
            R::raw<"EncryptByPublicKey", run<"RSACrypto::EncryptByPublicKey", &RSACrypto::EncryptByPublicKey>>(
                {"data: str or bytes -> (bool, bytes)",
                 "Encrypts with the public key: (True, encrypted) or (False, error text)"}),
            R::raw<"DecryptByPublicKey", run<"RSACrypto::DecryptByPublicKey", &RSACrypto::DecryptByPublicKey>>(
                {"data: str or bytes -> (bool, bytes)",
                 "Decrypts what the private key encrypted: (True, data) or (False, error text)"}),
            R::raw<"EncryptByPrivateKey", run<"RSACrypto::EncryptByPrivateKey", &RSACrypto::EncryptByPrivateKey>>(
                {"data: str or bytes -> (bool, bytes)",
                 "Encrypts with the private key: (True, encrypted) or (False, error text)"}),
            R::raw<"DecryptByPrivateKey", run<"RSACrypto::DecryptByPrivateKey", &RSACrypto::DecryptByPrivateKey>>(
                {"data: str or bytes -> (bool, bytes)",
                 "Decrypts what the public key encrypted: (True, data) or (False, error text)"}),
            R::raw<"SignByPrivateKey", run<"RSACrypto::SignByPrivateKey", &RSACrypto::SignByPrivateKey>>(
                {"data: str or bytes -> (bool, bytes)",
                 "Signs with the private key: (True, signature) or (False, error text)"}),
            R::raw<"VerifyByPublicKey", verify>(
                {"data: str or bytes -> (bool, bytes)",
                 "Checks data followed by its signature with the public key: (True, b'') or (False, error text)"}),
        },
        {baseSet()});
    // The object is no scene node, so its table is completed with baseSet and not with the node
    // methods.
    defineType(CRSACryptoType, "CRSACrypto", table, initOwned<createRsa>, false, true,
               "CRSACrypto()\nRSA encryption, decryption and signing with the PEM keys InitPublicRSA and InitPrivateRSA give");
}

}  // namespace engine::bindings
