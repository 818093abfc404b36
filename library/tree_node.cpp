/*
 * Keeps each node's children as a singly linked chain from firstChild along nextSibling.
 * Appending, detaching and finding a previous sibling therefore all walk that chain from its
 * start, and addChild and detach keep a node's parent and its place in the chain in step.
 */
#include "library/tree_node.h"

#include <cassert>

// Each child is unlinked before it goes, so a child whose own destructor leaves its parent finds
// nothing left to leave, and a plain node is right as well.
TreeNode::~TreeNode() {
    while (firstChild != nullptr) {
        TreeNode* child = firstChild;
        firstChild = child->nextSibling;
        child->parent = nullptr;
        child->nextSibling = nullptr;
        delete child;
    }
}

void TreeNode::addChild(TreeNode* node) {
    assert(node->parent == nullptr && node->nextSibling == nullptr);
    if (firstChild == nullptr) {
        firstChild = node;
    } else {
        // Walks to the last child; appendSibling gives the node that child's parent, which is this
        // node.
        firstChild->appendAfterLast(node);
    }
    node->parent = this;
    node->nextSibling = nullptr;
}

void TreeNode::appendAfterLast(TreeNode* node) {
    lastSibling()->appendSibling(node);
}

void TreeNode::appendSibling(TreeNode* node) {
    assert(nextSibling == nullptr && node->nextSibling == nullptr);
    nextSibling = node;
    node->parent = parent;
    node->nextSibling = nullptr;
}

void TreeNode::detach() {
    if (parent != nullptr) {
        if (parent->firstChild == this) {
            parent->firstChild = nextSibling;
        } else if (TreeNode* before = previousSibling()) {
            before->nextSibling = nextSibling;
        }
    }
    parent = nullptr;
    nextSibling = nullptr;
}

TreeNode* TreeNode::lastChild() const {
    return firstChild != nullptr ? firstChild->lastSibling() : nullptr;
}

TreeNode* TreeNode::previousSibling() const {
    if (parent == nullptr) return nullptr;
    TreeNode* node = parent->firstChild;
    if (node == this) return nullptr;
    while (node != nullptr && node->nextSibling != this) node = node->nextSibling;
    // The result is also null when this node is not in its parent's chain.
    return node;
}

TreeNode* TreeNode::lastSibling() {
    TreeNode* node = this;
    while (node->nextSibling != nullptr) node = node->nextSibling;
    return node;
}
