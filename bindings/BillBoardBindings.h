#pragma once
// CBillBoard: the script type of billboards; C_extend's initialiser places it in C_object.
namespace engine::bindings {

void defineBillBoardType();

}  // namespace engine::bindings
