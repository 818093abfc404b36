#include "library/tree_node.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A node that knows its name and counts its destruction.
struct Named : TreeNode {
    Named(char which, int* destroyedCount = nullptr) : name(which), destroyed(destroyedCount) {}
    ~Named() override {
        if (destroyed != nullptr) ++*destroyed;
    }
    char name;
    int* destroyed;
};

char nameOf(const TreeNode* node) {
    return node != nullptr ? static_cast<const Named*>(node)->name : '-';
}

// The children's names in chain order; each child's parent is checked on the way.
std::string children(const TreeNode& node) {
    std::string names;
    for (const TreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
        EXPECT_EQ(child->parent, &node);
        names += nameOf(child);
        if (names.size() > 16) break;
    }
    return names;
}

TEST(TreeNode, ChildrenKeepTheOrderTheyWereAdded) {
    Named parent('p');
    EXPECT_EQ(parent.lastChild(), nullptr);
    Named *a = new Named('a'), *b = new Named('b'), *c = new Named('c');
    parent.addChild(a);
    parent.addChild(b);
    parent.addChild(c);
    EXPECT_EQ(children(parent), "abc");
    EXPECT_EQ(parent.lastChild(), c);
    EXPECT_EQ(c->previousSibling(), b);
    EXPECT_EQ(b->previousSibling(), a);
    EXPECT_EQ(a->previousSibling(), nullptr);
    EXPECT_EQ(parent.previousSibling(), nullptr);
    EXPECT_EQ(a->lastSibling(), c);
    EXPECT_EQ(c->lastSibling(), c);
}

TEST(TreeNode, DetachLeavesTheChainMended) {
    const struct {
        const char* what;
        char detached;
        const char* left;
    } cases[] = {
        {"first child", 'a', "bc"}, {"middle child", 'b', "ac"}, {"last child", 'c', "ab"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Named parent('p');
        Named* nodes[3] = {new Named('a'), new Named('b'), new Named('c')};
        for (Named* node : nodes) parent.addChild(node);
        Named* detached = nodes[c.detached - 'a'];
        Named* grandchild = new Named('g');
        detached->addChild(grandchild);

        detached->detach();
        EXPECT_EQ(children(parent), c.left);
        EXPECT_EQ(detached->parent, nullptr);
        EXPECT_EQ(detached->nextSibling, nullptr);
        EXPECT_EQ(children(*detached), "g");  // it keeps its own children
        EXPECT_EQ(nameOf(parent.lastChild()), c.left[1]);

        // A detached node is a new node again: it can join another chain.
        parent.addChild(detached);
        EXPECT_EQ(children(parent), std::string(c.left) + c.detached);
    }

    // Without a parent only the next-sibling link goes.
    Named loose('l'), after('x');
    loose.nextSibling = &after;
    loose.detach();
    EXPECT_EQ(loose.nextSibling, nullptr);
    EXPECT_EQ(loose.parent, nullptr);
}

TEST(TreeNode, DeletingANodeDeletesItsSubtreeOnly) {
    int destroyed = 0;
    Named root('r');
    Named* doomed = new Named('d', &destroyed);
    Named* sibling = new Named('s', &destroyed);
    root.addChild(doomed);
    root.addChild(sibling);
    Named* middle = new Named('m', &destroyed);
    for (TreeNode* child :
         {static_cast<TreeNode*>(new Named('1', &destroyed)), static_cast<TreeNode*>(middle),
          static_cast<TreeNode*>(new Named('3', &destroyed))}) {
        doomed->addChild(child);
    }
    middle->addChild(new Named('x', &destroyed));
    middle->addChild(new Named('y', &destroyed));

    doomed->detach();
    delete doomed;
    EXPECT_EQ(destroyed, 6);  // the node, its three children and the middle one's two
    EXPECT_EQ(children(root), "s");

    // A plain parent frees its children as it goes.
    {
        Named scoped('q');
        scoped.addChild(new Named('u', &destroyed));
        scoped.addChild(new Named('v', &destroyed));
    }
    EXPECT_EQ(destroyed, 8);
}

}  // namespace
