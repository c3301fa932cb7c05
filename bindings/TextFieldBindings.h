#pragma once
// CTextFieldTTF: the input-method text field, its placeholder, masking and script delegate,
// with the label's and the node's method sets.
namespace engine::bindings {

void defineTextFieldType();

}  // namespace engine::bindings
