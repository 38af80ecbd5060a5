/*
 * Maps piece counts to a signed table id through a ten-level tree. Level i branches on count i,
 * with one slot per count that still fits within MATERIAL_TREE_MEN men. BuildMaterialTree
 * allocates every node before RegisterMaterialKey writes ids into the leaves. LookupMaterialKey
 * walks the same path and reads 0 where nothing was registered.
 */
#include "tablebases/material_tree.h"

#include <cstddef>
#include <new>

#include "platform/fatal_error.h"
#include "tablebases/checked_alloc.h"

namespace {

struct MaterialNode;
union MaterialSlot {
  MaterialNode* child;   // the nine upper levels
  i32 table;             // the last level
};
struct MaterialNode {
  i32 max;
  MaterialSlot slots[MATERIAL_TREE_MEN + 1];   // only max + 1 of them are allocated
};

MaterialNode root{MATERIAL_TREE_MEN, {}};
bool treeBuilt = false;

MaterialNode* NewNode(int max) {
  // Only max + 1 slots are allocated, so a slot index above max lies outside the node.
  const std::size_t bytes = offsetof(MaterialNode, slots) + sizeof(MaterialSlot) * static_cast<std::size_t>(max + 1);
  auto* node = static_cast<MaterialNode*>(CheckedAlloc(bytes));
  node->max = max;
  return node;
}

MaterialNode* BuildMaterialNode(int max, int levelsBelow) {
  MaterialNode* node = NewNode(max);
  for (int c = 0; c <= max; ++c) {
    if (levelsBelow == 0) node->slots[c].table = 0;
    else node->slots[c].child = BuildMaterialNode(max - c, levelsBelow - 1);
  }
  return node;
}

// The leaf slot of the counts, or null when they do not fit the tree.
i32* LeafSlot(const int counts[MATERIAL_COUNTS]) {
  MaterialNode* node = &root;
  for (int level = 0; level < MATERIAL_COUNTS; ++level) {
    const int count = counts[level];
    // Counts summing past MATERIAL_TREE_MEN fail here. Example: three White pawns leave max 1 for
    // knights, so two knights return null.
    if (count < 0 || count > node->max) return nullptr;
    if (level == MATERIAL_COUNTS - 1) return &node->slots[count].table;
    node = node->slots[count].child;
  }
  return nullptr;
}

}  // namespace

void BuildMaterialTree() {
  if (treeBuilt) return;
  treeBuilt = true;
  for (int c1 = 0; c1 <= MATERIAL_TREE_MEN; ++c1) {
    MaterialNode* node = NewNode(MATERIAL_TREE_MEN - c1);
    root.slots[c1].child = node;
    // The root and the next level are made here; BuildMaterialNode with 7 adds the eight levels
    // below, ending with leaves at level 9.
    for (int c2 = 0; c2 <= node->max; ++c2) node->slots[c2].child = BuildMaterialNode(MATERIAL_TREE_MEN - c1 - c2, 7);
  }
}

const char* ParsePieceLetters(int counts[5], const char* text) {
  for (int i = 0; i < 5; ++i) counts[i] = 0;
  for (; *text && *text != 'k'; ++text) {
    switch (*text) {
      case 'q': ++counts[4]; break;
      case 'r': ++counts[3]; break;
      case 'b': ++counts[2]; break;
      case 'n': ++counts[1]; break;
      // Any letter other than q, r, b or n counts as a pawn.
      default: ++counts[0]; break;
    }
  }
  return text;
}

void RegisterMaterialKey(const TablebaseDescriptor& record, const char* path) {
  int counts[MATERIAL_COUNTS];
  // Skips the name's first character, then reads the first side up to the next k and the second
  // side after it.
  const char* second = ParsePieceLetters(counts, record.name + 1);
  ParsePieceLetters(counts + 5, *second ? second + 1 : second);
  i32* slot = LeafSlot(counts);
  if (!slot) FatalError("Imposible registrar %s", path);
  *slot = record.id;
  // Symmetric records keep only their +id entry.
  if (record.Is(TB_SYMMETRIC)) return;
  int swapped[MATERIAL_COUNTS];
  for (int i = 0; i < 5; ++i) {
    swapped[i] = counts[i + 5];
    swapped[i + 5] = counts[i];
  }
  slot = LeafSlot(swapped);
  if (!slot) FatalError("Imposible registrar %s", path);
  *slot = -record.id;
}

int LookupMaterialKey(const int counts[MATERIAL_COUNTS]) {
  if (!treeBuilt) return 0;
  const i32* slot = LeafSlot(counts);
  return slot ? *slot : 0;
}
