// The parent, first-child and next-sibling links under every object of the panel framework.
// The children of a node are the chain from firstChild along nextSibling, in the order they were
// added. Deleting a node deletes its children with their subtrees, so children are heap objects.
#pragma once

class TreeNode {
public:
    TreeNode() = default;
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;
    // Deletes every child, each with its subtree; touches neither the parent nor the siblings.
    virtual ~TreeNode();

    // The node given has no parent and no next sibling: a new node or one just detached.
    void addChild(TreeNode* node);
    void appendAfterLast(TreeNode* node);
    // Called on the last node of a chain.
    void appendSibling(TreeNode* node);
    // Leaves the parent's chain; the node keeps its own children.
    void detach();

    TreeNode* lastChild() const;
    // Null for the first child and for a node without parent.
    TreeNode* previousSibling() const;
    // This node when it has no next sibling.
    TreeNode* lastSibling();

    TreeNode* parent = nullptr;
    TreeNode* firstChild = nullptr;
    TreeNode* nextSibling = nullptr;
};
