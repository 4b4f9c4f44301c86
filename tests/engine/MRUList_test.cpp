#include <gtest/gtest.h>

#include "MRUList.h"

TEST(MRUList, NewestFirstAtMostFourAndDuplicatesKept)
{
    TMRUList list;
    for (const char* path : {"/a.vas", "/b.vas", "/a.vas", "/c.vas", "/d.vas"})
        list.Add(path);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"/d.vas", "/c.vas", "/a.vas", "/b.vas"}));
    list.MoveToTop(3);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"/b.vas", "/d.vas", "/c.vas", "/a.vas"}));
    list.Remove(1);
    list.Append("/e.vas");
    list.Append("/f.vas");  // no room left
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"/b.vas", "/c.vas", "/a.vas", "/e.vas"}));
}

TEST(MRUList, CaptionsNumberFromOneAndDoubleAmpersands)
{
    const struct {
        int index;
        const char* path;
        const char* caption;
    } cases[] = {
        {0, "/home/u/Trip.vas", "&1 Trip"},
        {1, "/home/u/Tom & Jerry.vas", "&2 Tom && Jerry"},
        {3, "/home/u/a.b/album.v1.vas", "&4 album.v1"},
        {2, "/home/u/noext", "&3 noext"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMRUList::Caption(c.index, c.path), c.caption) << c.path;
}
