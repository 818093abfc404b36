// The library's cursor list of untyped item pointers, and the two lists that find their items by
// id, label or name. They hold the lines of list controls and the panel framework's event queue.
//
// Ownership: a node never frees its item, and no list operation does. Clearing, removing or
// destroying a list frees its nodes only; whoever stores items frees them, before the list goes.
#pragma once

#include <cstdint>

#include "library/text.h"

// ---- ItemList ----------------------------------------------------------------------------------

// Every insertion leaves the cursor on the new node. An insertion whose node cannot be allocated
// throws std::bad_alloc with the list unchanged.
class ItemList {
public:
    class Node {
    public:
        explicit Node(void* stored) : item(stored) {}
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;
        virtual ~Node() = default;

        Node* next = nullptr;
        Node* prev = nullptr;
        void* item;
    };

    ItemList() = default;
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    virtual ~ItemList();

    // Just before the cursor; at the head when the cursor is null or on the first node.
    virtual void insertBeforeCursor(void* item);
    virtual void clear();

    void pushFront(void* item);
    void pushBack(void* item);

    // Reset: the cursor to the first node (the last, for iterateBack); else one step on (back).
    // Answers the item under the new cursor; a null cursor stays null and answers null.
    void* iterate(int reset);
    void* iterateBack(int reset);
    // The node index steps on from the first; past the end answers null and keeps the cursor.
    void* goTo(std::uint32_t index);
    // Unlinks the cursor's node and answers its item; the cursor moves to the next node, or to
    // the previous one when the last went. Null, and nothing changed, with a null cursor.
    void* removeCurrent();

    std::uint32_t count() const { return nodeCount; }
    Node* first() const { return head; }
    Node* last() const { return tail; }
    Node* cursor() const { return current; }

private:
    std::uint32_t nodeCount = 0;
    Node* head = nullptr;
    Node* tail = nullptr;
    Node* current = nullptr;
};

// ---- LabelList ---------------------------------------------------------------------------------

class LabelItem {
public:
    LabelItem(int itemId, const char* text) : id(itemId), label(text) {}
    virtual ~LabelItem() = default;

    int id;
    Text label;
};

// Stores LabelItems. Each finder walks from the first item and answers the first match in list
// order with the cursor on it, or null with a null cursor.
class LabelList : public ItemList {
public:
    virtual LabelItem* findById(int key);
    // Byte for byte.
    virtual LabelItem* findByLabel(const Text& key);
};

// ---- NameList ----------------------------------------------------------------------------------

class NameItem {
public:
    explicit NameItem(const char* text) : name(text) {}
    virtual ~NameItem() = default;

    Text name;
};

// Stores NameItems; its finders walk as LabelList's do. A null text key is the empty text.
class NameList : public ItemList {
public:
    virtual NameItem* findByName(const Text& key);
    virtual NameItem* findByName(const char* key);
    // Ignoring the case of letters.
    virtual NameItem* findByNameNoCase(const Text& key);
    virtual NameItem* findByNameNoCase(const char* key);
};
