// Compares every field that a document or photo reader fills, with the field's name in a failure.
#pragma once
#include <gtest/gtest.h>
#include "host/documents/DocumentFields.h"

// Uses only non-fatal EXPECT checks, so one run reports each field that differs instead of
// stopping at the first. The function returns normally after a mismatch, and a caller that loops
// over cases goes on to the next one.
inline void ExpectFields(const DocumentFields& actual, const DocumentFields& expected)
{
    EXPECT_EQ(actual.title, expected.title);
    EXPECT_EQ(actual.creator, expected.creator);
    EXPECT_EQ(actual.summary, expected.summary);
    EXPECT_EQ(actual.keywords, expected.keywords);
    EXPECT_EQ(actual.comment, expected.comment);
    EXPECT_EQ(actual.copyright, expected.copyright);
    EXPECT_EQ(actual.date, expected.date);
    EXPECT_EQ(actual.pageCount, expected.pageCount);
    EXPECT_EQ(actual.wordCount, expected.wordCount);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.orientation, expected.orientation);
    EXPECT_EQ(actual.rating, expected.rating);
    EXPECT_EQ(actual.cameraMake, expected.cameraMake);
    EXPECT_EQ(actual.cameraModel, expected.cameraModel);
    EXPECT_EQ(actual.lensModel, expected.lensModel);
    EXPECT_EQ(actual.hasLocation, expected.hasLocation);
    // Coordinates may come out of a calculation, so they get a tolerance of 1e-6 instead of exact
    // equality. They are compared even when hasLocation is false.
    EXPECT_NEAR(actual.latitude, expected.latitude, 1e-6);
    EXPECT_NEAR(actual.longitude, expected.longitude, 1e-6);
}
