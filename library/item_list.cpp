/*
 * Implements the doubly linked cursor list and its finders. Every insertion links a fresh node and
 * leaves the cursor on it; iterate and iterateBack move the cursor from the head or tail;
 * removeCurrent unlinks the cursor's node and hands its item back. The LabelList and NameList
 * finders all walk through iterate, so they share the cursor with any other walk over the same
 * list. Only node memory is managed here; the items themselves are stored as bare pointers.
 */
#include "library/item_list.h"

// ---- ItemList ----------------------------------------------------------------------------------

ItemList::~ItemList() {
    clear();
}

void ItemList::pushFront(void* item) {
    // The node is allocated before any link is touched, so head, tail and count are only changed
    // once the allocation has succeeded.
    Node* node = new Node(item);
    node->next = head;
    if (head != nullptr) {
        head->prev = node;
    } else {
        // An empty list gets the node as both ends: pushing into an empty list leaves head, tail
        // and cursor on it with a count of 1.
        tail = node;
    }
    head = node;
    current = node;
    ++nodeCount;
}

void ItemList::pushBack(void* item) {
    Node* node = new Node(item);
    node->prev = tail;
    if (tail != nullptr) {
        tail->next = node;
    } else {
        head = node;
    }
    tail = node;
    current = node;
    ++nodeCount;
}

void ItemList::insertBeforeCursor(void* item) {
    // The head case must go through pushFront: the head's prev is null, so the relinking below
    // would dereference null and head would never be updated.
    if (current == nullptr || current == head) {
        pushFront(item);
        return;
    }
    Node* node = new Node(item);
    node->prev = current->prev;
    node->next = current;
    // The old neighbour is relinked through current->prev before the next line overwrites that
    // pointer.
    current->prev->next = node;
    current->prev = node;
    current = node;
    ++nodeCount;
}

void* ItemList::iterate(int reset) {
    if (reset != 0) {
        current = head;
    } else if (current != nullptr) {
        current = current->next;
    }
    return current != nullptr ? current->item : nullptr;
}

void* ItemList::iterateBack(int reset) {
    if (reset != 0) {
        current = tail;
    } else if (current != nullptr) {
        current = current->prev;
    }
    return current != nullptr ? current->item : nullptr;
}

void* ItemList::goTo(std::uint32_t index) {
    // With three nodes, index 3 answers null and leaves the cursor alone, while index 2 walks two
    // steps and puts the cursor on the tail.
    if (index >= nodeCount) return nullptr;
    Node* node = head;
    for (std::uint32_t i = 0; i < index; ++i) node = node->next;
    current = node;
    return node->item;
}

void* ItemList::removeCurrent() {
    Node* node = current;
    if (node == nullptr) return nullptr;
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        head = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    } else {
        tail = node->prev;
    }
    // Removing B from A,B,C leaves the cursor on C; removing C then leaves it on B; removing a
    // sole node leaves head, tail and cursor all null.
    current = node->next != nullptr ? node->next : node->prev;
    --nodeCount;
    void* item = node->item;
    delete node;
    return item;
}

void ItemList::clear() {
    while (head != nullptr) {
        Node* node = head;
        head = node->next;
        delete node;
    }
    // Tail and cursor still point into freed nodes at this point, so they are reset along with the
    // count.
    tail = nullptr;
    current = nullptr;
    nodeCount = 0;
}

// ---- Finders -----------------------------------------------------------------------------------

namespace {
// The first item that matches, the cursor left on it; walking off the end leaves it null.
template <class Item, class Matches>
Item* findFirst(ItemList& list, Matches matches) {
    // The walk ends at the first null answer, whether that comes from running off the end or from
    // a null item stored in the list.
    for (void* item = list.iterate(1); item != nullptr; item = list.iterate(0)) {
        Item* candidate = static_cast<Item*>(item);
        if (matches(*candidate)) return candidate;
    }
    return nullptr;
}
}  // namespace

LabelItem* LabelList::findById(int key) {
    return findFirst<LabelItem>(*this, [&](const LabelItem& item) { return item.id == key; });
}

LabelItem* LabelList::findByLabel(const Text& key) {
    return findFirst<LabelItem>(*this, [&](const LabelItem& item) { return item.label == key; });
}

NameItem* NameList::findByName(const Text& key) {
    return findFirst<NameItem>(*this, [&](const NameItem& item) { return item.name == key; });
}

NameItem* NameList::findByName(const char* key) {
    // Wraps the key in a Text and reuses the Text overload, so both overloads walk and match the
    // same way.
    return findByName(Text(key));
}

NameItem* NameList::findByNameNoCase(const Text& key) {
    // Matches when Text::compare against the key's characters answers 0.
    return findFirst<NameItem>(
        *this, [&](const NameItem& item) { return item.name.compare(key.chars()) == 0; });
}

NameItem* NameList::findByNameNoCase(const char* key) {
    return findByNameNoCase(Text(key));
}
