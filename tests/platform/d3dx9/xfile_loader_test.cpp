// Frame hierarchies, meshes, materials, skins and user data from .x text and
// binary documents, and damaged documents refused with their line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx9/backend/file_io.h"
#include "platform/d3dx9/backend/xfile_reader.h"
#include "support/xfile_writer.h"
#include "xfile_fixture.h"

namespace xfile_loader_test {

using XFileLoader = xfile_test::xfile_fixture_t;

// Must equal the GUID in the template that kCube declares, since user data is recognised by type
// and not by template name.
constexpr GUID kMaterialNameType = {
    0xDC475F64, 0xB932, 0x4f21, {0x95, 0xD2, 0x92, 0x54, 0xB8, 0xD0, 0x15, 0x7D}};

// A unit cube under a translated root: six quads with one normal each, the
// first three red, the others textured, and material names of the program's
// own template.
const std::string kCube = R"(xof 0303txt 0032
template MeshMaterialName {
 <DC475F64-B932-4f21-95D2-9254B8D0157D>
 DWORD nMaterials;
 array STRING names[nMaterials];
}
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,2,3,1;; }
  Frame Box {
    Mesh Cube {
      8;
      0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;,
      0;0;1;, 1;0;1;, 1;1;1;, 0;1;1;;
      6;
      4;0,3,2,1;, 4;4,5,6,7;, 4;0,1,5,4;,
      4;2,3,7,6;, 4;1,2,6,5;, 4;0,4,7,3;;
      MeshNormals {
        6; 0;0;-1;, 0;0;1;, 0;-1;0;, 0;1;0;, 1;0;0;, -1;0;0;;
        6; 4;0,0,0,0;, 4;1,1,1,1;, 4;2,2,2,2;, 4;3,3,3,3;, 4;4,4,4,4;, 4;5,5,5,5;;
      }
      MeshMaterialList {
        2; 6; 0, 0, 0, 1, 1, 1;;
        Material Red { 1.0;0.0;0.0;1.0;; 8.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;; }
        Material { 1;1;1;0.5;; 0; 0;0;0;; 0;0;0;;
          TextureFilename { "stone#Wall.png"; }
        }
      }
      MeshMaterialName { 2; "first", "second"; }
    }
  }
}
)";

TEST_F(XFileLoader, CubeFramesMaterialsAndAttributeRanges) {
  ASSERT_EQ(load(kCube), D3D_OK);
  ASSERT_NE(root_, nullptr);
  EXPECT_STREQ(root_->Name, "Root");
  // The translation is in the fourth row: the file's last four numbers, 1, 2, 3, 1, become _41 to
  // _44.
  EXPECT_FLOAT_EQ(root_->TransformationMatrix._41, 1.0f);
  EXPECT_FLOAT_EQ(root_->TransformationMatrix._43, 3.0f);
  EXPECT_EQ(controller_, nullptr);  // no animation in the file
  D3DXFRAME* box = D3DXFrameFind(root_, "Box");
  ASSERT_NE(box, nullptr);
  // The document's single top-level frame is itself the root; no extra parent is put above it.
  EXPECT_EQ(root_->pFrameFirstChild, box);
  D3DXMESHCONTAINER* c = box->pMeshContainer;
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->Name, "Cube");
  ASSERT_EQ(c->NumMaterials, 2u);
  EXPECT_FLOAT_EQ(c->pMaterials[0].MatD3D.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(c->pMaterials[0].MatD3D.Diffuse.g, 0.0f);
  EXPECT_FLOAT_EQ(c->pMaterials[0].MatD3D.Power, 8.0f);
  EXPECT_EQ(c->pMaterials[0].pTextureFilename, nullptr);
  EXPECT_STREQ(c->pMaterials[1].pTextureFilename, "stone#Wall.png");
  EXPECT_FLOAT_EQ(c->pMaterials[1].MatD3D.Diffuse.a, 0.5f);

  ID3DXMesh* mesh = c->MeshData.pMesh;
  // A corner gets one vertex per distinct normal: 6 faces x 4 corners.
  EXPECT_EQ(mesh->GetNumVertices(), 24u);
  // Each quad is split into two triangles, 6 × 2 = 12.
  EXPECT_EQ(mesh->GetNumFaces(), 12u);
  // The second material names a texture, but the file has no texture coordinates and none are made
  // up.
  EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL);
  DWORD count = 0;
  // A null table asks just for the number of ranges; the second call fills the array.
  ASSERT_EQ(mesh->GetAttributeTable(nullptr, &count), D3D_OK);
  ASSERT_EQ(count, 2u);
  D3DXATTRIBUTERANGE ranges[2];
  mesh->GetAttributeTable(ranges, &count);
  // Faces are grouped by material. The first three quads have material 0 and give triangles 0 to
  // 5, the others have material 1 and give 6 to 11.
  EXPECT_EQ(ranges[0].AttribId, 0u);
  EXPECT_EQ(ranges[0].FaceStart, 0u);
  EXPECT_EQ(ranges[0].FaceCount, 6u);
  EXPECT_EQ(ranges[1].AttribId, 1u);
  EXPECT_EQ(ranges[1].FaceStart, 6u);
  EXPECT_EQ(ranges[1].FaceCount, 6u);
  // Every triangle of a closed cube has a neighbour across each edge.
  for (DWORD i = 0; i < 36; ++i) EXPECT_LT(c->pAdjacency[i], 12u) << i;

  // The program's template reaches the user-data loader, strings packed.
  ASSERT_EQ(user_.seen.size(), 1u);
  EXPECT_EQ(user_.seen[0].where, "mesh:Cube");
  EXPECT_TRUE(user_.seen[0].type == kMaterialNameType);
  // The count is a little-endian DWORD. The strings follow as zero-terminated characters without
  // padding: 4 + 6 + 7 = 17 bytes.
  const std::vector<uint8_t> expected = {2, 0,   0,   0,   'f', 'i', 'r', 's', 't',
                                         0, 's', 'e', 'c', 'o', 'n', 'd', 0};
  EXPECT_EQ(user_.seen[0].data, expected);
}

TEST_F(XFileLoader, DrawSubsetDrawsOnlyItsMaterial) {
  ASSERT_EQ(load(kCube), D3D_OK);
  ID3DXMesh* mesh = D3DXFrameFind(root_, "Box")->pMeshContainer->MeshData.pMesh;
  // Clears the recording first, so the count covers just this DrawSubset call. Since the faces of
  // a material lie in one range, one indexed draw is enough for it. A material without faces
  // succeeds and draws nothing.
  auto draws = [&](DWORD attribute) {
    platform::d3d9::clear_recorded_calls(device_);
    EXPECT_EQ(mesh->DrawSubset(attribute), D3D_OK);
    int n = 0;
    for (const auto& call : platform::d3d9::recorded_calls(device_))
      if (call.call == platform::d3d9::call_t::draw_indexed_primitive) ++n;
    return n;
  };
  EXPECT_EQ(draws(0), 1);
  EXPECT_EQ(draws(1), 1);
  EXPECT_EQ(draws(7), 0);
}

TEST_F(XFileLoader, CloneAddsWhiteColoursAndKeepsGeometry) {
  ASSERT_EQ(load(kCube), D3D_OK);
  ID3DXMesh* mesh = D3DXFrameFind(root_, "Box")->pMeshContainer->MeshData.pMesh;
  ID3DXMesh* copy = nullptr;
  ASSERT_EQ(mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF() | D3DFVF_DIFFUSE, device_, &copy), D3D_OK);
  // Position and normal take 24 bytes and the colour 4 more. That places the colour at offset 24,
  // where it is read below.
  EXPECT_EQ(copy->GetNumBytesPerVertex(), 28u);
  EXPECT_EQ(xfile_test::positions(copy).back().x, xfile_test::positions(mesh).back().x);
  void* data = nullptr;
  ASSERT_EQ(copy->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  DWORD color = 0;
  std::memcpy(&color, static_cast<uint8_t*>(data) + 24, 4);
  copy->UnlockVertexBuffer();
  // The source mesh has no colours to copy, so the new element gets opaque white. Zero would turn
  // vertex-coloured drawing black and transparent.
  EXPECT_EQ(color, 0xFFFFFFFFu);
  DWORD count = 0;
  copy->GetAttributeTable(nullptr, &count);
  // The attribute table comes along with the geometry, so the clone can be drawn by subset without
  // being sorted again.
  EXPECT_EQ(count, 2u);
  copy->Release();
}

// The same triangle as text, binary and compressed binary.
TEST_F(XFileLoader, BinaryAndCompressedFormsLoadLikeText) {
  const std::string text = R"(xof 0302txt 0032
Frame Tri { Mesh T { 3; 0;0;0;, 2;0;0;, 0;3;0;; 1; 3;0,1,2;;
  MeshTextureCoords { 3; 0;0;, 1;0;, 0;1;; } } }
)";
  using writer = xfile_test::binary_writer_t;
  // Writes the same values as the text, token by token. The integers 1, 3, 0, 1, 2 are the face
  // count, the corner count of that face and its three vertices. Separators are left out, as the
  // counts already say where each list ends.
  writer w;
  w.name("Frame").name("Tri").open();
  w.name("Mesh").name("T").open();
  w.integers({3}).floats({0, 0, 0, 2, 0, 0, 0, 3, 0}).integers({1, 3, 0, 1, 2});
  w.name("MeshTextureCoords").open().integers({3}).floats({0, 0, 1, 0, 0, 1}).close();
  w.close().close();

  std::vector<std::vector<D3DXVECTOR3>> loaded;
  // The text comes first because its result is what the binary forms are compared with after the
  // loop.
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>(text.begin(), text.end()), w.file(), w.compressed(), w.compressed(7)}) {
    ASSERT_EQ(load(bytes), D3D_OK);
    ID3DXMesh* mesh = root_->pMeshContainer->MeshData.pMesh;
    // Without normals in the file, the vertex format has none either.
    EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_TEX1);
    loaded.push_back(xfile_test::positions(mesh));
    // Destroyed in each pass because the next load overwrites root_, and the frames of this pass
    // would then stay live until the check in TearDown.
    D3DXFrameDestroy(root_, &allocator_);
    root_ = nullptr;
  }
  ASSERT_EQ(loaded[0].size(), 3u);
  EXPECT_FLOAT_EQ(loaded[0][2].y, 3.0f);
  // The compared coordinates must be equal and not just close: all forms hold the same small whole
  // numbers, which a float stores exactly.
  for (size_t i = 1; i < loaded.size(); ++i)
    for (size_t v = 0; v < 3; ++v) {
      EXPECT_EQ(loaded[i][v].x, loaded[0][v].x) << i;
      EXPECT_EQ(loaded[i][v].y, loaded[0][v].y) << i;
    }
}

// Strings end with a separator token stored in two bytes (most exporters) or
// four (high bytes zero); either way the tokens after it are read.
TEST_F(XFileLoader, BinaryStringsEndWithTwoOrFourByteSeparators) {
  using writer = xfile_test::binary_writer_t;
  for (const writer::string_end_t end : {writer::string_end_t::two_bytes, writer::string_end_t::four_bytes}) {
    SCOPED_TRACE(end == writer::string_end_t::two_bytes ? "two bytes" : "four bytes");
    // The writer takes the ending as an argument, so the same document is built once for each
    // kind.
    writer w(end);
    w.name("Frame").name("Tri").open();
    w.name("Mesh").name("T").open();
    w.integers({3}).floats({0, 0, 0, 2, 0, 0, 0, 3, 0}).integers({1, 3, 0, 1, 2});
    // Two materials and one face index, which is 1: the single triangle uses the second material.
    w.name("MeshMaterialList").open().integers({2, 1, 1});
    // Eleven floats: four for diffuse, one for power, three for specular and three for emissive.
    w.name("Material").open().floats({1, 0, 0, 1, 8, 0, 0, 0, 0, 0, 0});
    // More tokens follow this string. If its separator were read with the wrong length, the
    // closing brace and the second material would be misread, which the checks on that material's
    // file name and green value would show.
    w.name("TextureFilename").open().string("first.png").close();
    w.close();
    w.name("Material").open().floats({0, 1, 0, 1, 8, 0, 0, 0, 0, 0, 0});
    w.name("TextureFilename").open().string("second.png").close();
    w.close();
    w.close();
    w.close().close();
    for (const std::vector<uint8_t>& bytes : {w.file(), w.compressed(), w.compressed(5)}) {
      ASSERT_EQ(load(bytes), D3D_OK);
      const D3DXMESHCONTAINER* c = root_->pMeshContainer;
      ASSERT_NE(c, nullptr);
      ASSERT_EQ(c->NumMaterials, 2u);
      EXPECT_STREQ(c->pMaterials[0].pTextureFilename, "first.png");
      EXPECT_STREQ(c->pMaterials[1].pTextureFilename, "second.png");
      EXPECT_FLOAT_EQ(c->pMaterials[1].MatD3D.Diffuse.g, 1.0f);
      D3DXFrameDestroy(root_, &allocator_);
      root_ = nullptr;
    }
  }
}

// A binary error names the offset of the bad token within the token stream,
// not the end of the data.
TEST(XFileReader, BinaryErrorsNameTheBadTokensOffset) {
  using writer = xfile_test::binary_writer_t;
  // A case holds either a token code the reader does not know or kString, a valid token in a place
  // where a number must stand.
  struct case_t {
    const char* name;
    uint16_t bad;
    const char* message;
  } const cases[] = {
      {"unknown token", 0x63, "unknown binary token"},
      {"string where a number goes", writer::kString, "number expected"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    writer w(writer::string_end_t::two_bytes);
    w.name("Frame").name("F").open().name("FrameTransformMatrix").open();
    // Twelve of the matrix's sixteen numbers, so the reader still wants a number when it meets the
    // bad token.
    w.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
    // Taken before the bad token is added, so the size so far is where that token begins. The 16
    // bytes taken off are the file header, since offsets count from the start of the token stream.
    const size_t offset = w.file().size() - 16;
    if (c.bad == writer::kString)
      w.string("x");
    else
      w.token(c.bad);
    w.floats({0, 0, 0, 1}).close().close();
    // Puts the end of the data well behind the bad token, so an error that named the end would
    // give a different offset.
    for (int i = 0; i < 64; ++i) w.token(writer::kSemicolon);  // data after the bad token
    for (const std::vector<uint8_t>& bytes : {w.file(), w.compressed()}) {
      platform::d3dx9::xfile::template_set_t templates = platform::d3dx9::xfile::StandardTemplates();
      platform::d3dx9::xfile::document_t document;
      std::string error;
      EXPECT_FALSE(
          platform::d3dx9::xfile::ParseDocument(bytes.data(), bytes.size(), &templates, &document, &error));
      // Both forms must give exactly this text. For compressed data the offset therefore counts
      // unpacked tokens, not bytes of the file.
      EXPECT_EQ(error, "offset " + std::to_string(offset) + ": " + c.message);
    }
  }
}

// The .x file codes have their names in the log's error lines.
TEST(XFileReader, FileErrorCodesHaveNames) {
  EXPECT_STREQ(DXGetErrorStringA(D3DXFERR_PARSEERROR), "D3DXFERR_PARSEERROR");
  EXPECT_STREQ(DXGetErrorStringA(D3DXFERR_BADOBJECT), "D3DXFERR_BADOBJECT");
  EXPECT_STREQ(DXGetErrorStringA(D3DXFERR_BADFILETYPE), "D3DXFERR_BADFILETYPE");
  EXPECT_STREQ(DXGetErrorStringA(D3DXFERR_BADCACHEFILE), "D3DXFERR_BADCACHEFILE");
  // Programs compare the number itself, so it is fixed here: 0x8876 in the high half and code 912
  // in the low. The cast is needed because an HRESULT is signed and this one is negative.
  EXPECT_EQ(static_cast<uint32_t>(D3DXFERR_PARSEERROR), 0x88760390u);
}

// The templates D3DX's own reader knows beyond meshes and frames.
TEST(XFileReader, StandardTemplatesIncludeDeclarationEffectAndProgressiveMeshData) {
  const auto& templates = platform::d3dx9::xfile::StandardTemplates();
  // A document may use these templates without declaring them, so a name missing from the set
  // would make such a file fail as having an unknown template.
  for (const char* name : {"DeclData",
                           "FVFData",
                           "VertexElement",
                           "EffectInstance",
                           "EffectParamFloats",
                           "EffectParamDWord",
                           "EffectParamString",
                           "EffectFloats",
                           "EffectString",
                           "EffectDWord",
                           "PMInfo",
                           "PMAttributeRange",
                           "PMVSplitRecord",
                           "FaceAdjacency",
                           "Patch",
                           "PatchMesh",
                           "PatchMesh9",
                           "CompressedAnimationSet",
                           "Guid",
                           "StringProperty",
                           "PropertyBag",
                           "ExternalVisual",
                           "RightHanded",
                           "Mesh",
                           "SkinWeights"})
    EXPECT_NE(templates.Find(name), nullptr) << name;
  EXPECT_EQ(templates.Find("decldata"), nullptr);  // names match exactly
  EXPECT_EQ(templates.Find("DeclData")->guid, DXFILEOBJ_DeclData);
}

namespace decl {
// The bit pattern of a float as an integer. DeclData stores all vertex data as DWORDs, so 1.0 is
// written as 1065353216. Copying the bytes avoids reading a float through a pointer of another
// type.
uint32_t bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}
}  // namespace decl

// A mesh whose normals, texture coordinates and colours come by vertex
// declaration, with an effect instance beside them.
TEST_F(XFileLoader, DeclDataFeedsNormalsTextureCoordinatesAndColours) {
  using decl::bits;
  // Each vertex gives five floats and one colour, six DWORDs, so three vertices give the 18
  // announced in the document. Commas separate the values and the last one ends with a semicolon.
  // In the document each element is type, method, usage and usage index: 2;0;3;0 is FLOAT3,
  // default, NORMAL, 0.
  std::string data;
  // Each row is a normal followed by u and v.
  const float values[3][5] = {{0, 0, -1, 0.25f, 0.5f}, {0, 1, 0, 1, 0}, {1, 0, 0, 0, 1}};
  const uint32_t colours[3] = {0xFF102030u, 0x80405060u, 0x00FFFFFFu};
  for (int v = 0; v < 3; ++v) {
    for (float f : values[v]) data += std::to_string(bits(f)) + ",";
    data += std::to_string(colours[v]) + (v == 2 ? ";" : ",");
  }
  // Elements: NORMAL FLOAT3, TEXCOORD0 FLOAT2, COLOR0 D3DCOLOR; six DWORDs a vertex.
  const std::string text =
      "xof 0303txt 0032\nFrame F { Mesh M {\n 3; 0;0;0;, 2;0;0;, 0;3;0;;\n 1; 3;0,1,2;;\n"
      " EffectInstance { \"shade.fx\"; EffectParamDWord { \"Passes\"; 2; } }\n"
      " DeclData { 3; 2;0;3;0;, 1;0;5;0;, 4;0;10;0;; 18; " +
      data + " }\n} }\n";
  ASSERT_EQ(load(text), D3D_OK);
  ID3DXMesh* mesh = root_->pMeshContainer->MeshData.pMesh;
  ASSERT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  ASSERT_EQ(mesh->GetNumVertices(), 3u);
  // The order is that of the mesh's vertex format, with the colour before the coordinates, while
  // DeclData has the coordinates first. The loader must therefore place each element by its usage
  // and cannot copy the vertex as a block.
  struct vertex_t {
    float position[3], normal[3];
    uint32_t colour;
    float uv[2];
  };
  ASSERT_EQ(mesh->GetNumBytesPerVertex(), sizeof(vertex_t));
  void* locked = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &locked), D3D_OK);
  const auto* vertices = static_cast<const vertex_t*>(locked);
  for (int v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    // Exact comparison, because the values travel as bit patterns and no decimal conversion can
    // round them.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(vertices[v].normal[k], values[v][k]);
    EXPECT_EQ(vertices[v].uv[0], values[v][3]);
    EXPECT_EQ(vertices[v].uv[1], values[v][4]);
    EXPECT_EQ(vertices[v].colour, colours[v]);
  }
  mesh->UnlockVertexBuffer();
}

TEST_F(XFileLoader, DeclDataOfTheWrongSizeIsRefused) {
  xfile_test::log_capture_t log;
  const std::string text =
      "xof 0303txt 0032\nFrame F { Mesh M {\n 3; 0;0;0;, 2;0;0;, 0;3;0;;\n 1; 3;0,1,2;;\n"
      " DeclData { 1; 2;0;3;0;; 4; 0,0,0,0; }\n} }\n";
  EXPECT_EQ(load(text), D3DXERR_INVALIDDATA);
  EXPECT_EQ(root_, nullptr);
  EXPECT_NE(log.text().find("line 5: vertex data does not match the vertices"), std::string::npos)
      << log.text();
}

// A two-bone strip along x: bone 0 holds x = 0, bone 1 holds x = 2, both
// share x = 1 half and half; an animation moves bone 1.
const std::string kStrip = R"(xof 0303txt 0032
AnimTicksPerSecond { 4800; }
Frame Root {
  Frame Bone0 {
    Frame Bone1 { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; } }
  }
  Mesh Strip {
    6; 0;0;0;, 1;0;0;, 2;0;0;, 0;1;0;, 1;1;0;, 2;1;0;;
    4; 3;0,1,4;, 3;0,4,3;, 3;1,2,5;, 3;1,5,4;;
    MeshTextureCoords { 6; 0;0;, 0.5;0;, 1;0;, 0;1;, 0.5;1;, 1;1;; }
    XSkinMeshHeader { 2; 4; 2; }
    SkinWeights { "Bone0"; 4; 0,3,1,4; 1,1,0.5,0.5;
      1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
    SkinWeights { "Bone1"; 4; 2,5,1,4; 1,1,0.5,0.5;
      1,0,0,0, 0,1,0,0, 0,0,1,0, -1,0,0,1;; }
  }
}
AnimationSet Walk {
  Animation { { Bone1 }
    AnimationKey { 2; 2; 0;3;1,0,0;;, 4800;3;3,0,0;;; }
  }
}
)";

TEST_F(XFileLoader, SkinInfoNamesOffsetsAndSkinningByHand) {
  ASSERT_EQ(load(kStrip), D3D_OK);
  D3DXMESHCONTAINER* c = root_->pMeshContainer;
  ASSERT_NE(c, nullptr);
  ID3DXSkinInfo* skin = c->pSkinInfo;
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->GetNumBones(), 2u);
  EXPECT_STREQ(skin->GetBoneName(0), "Bone0");
  EXPECT_STREQ(skin->GetBoneName(1), "Bone1");
  // Bone1 rests at x = 1, and its offset matrix moves vertices by −1 into the bone's own space.
  EXPECT_FLOAT_EQ(skin->GetBoneOffsetMatrix(1)->_41, -1.0f);
  // Vertices 2 and 5 belong to this bone entirely, 1 and 4 by half.
  EXPECT_EQ(skin->GetNumBoneInfluences(1), 4u);
  DWORD most = 0;
  skin->GetMaxVertexInfluences(&most);
  EXPECT_EQ(most, 2u);

  // Bone 0 lifts by 10 in y, bone 1 doubles.
  D3DXMATRIX bones[2];
  // These matrices are used as given, without the offsets: vertex 2 at x = 2 doubles to 4, where
  // the offset would have made it 2. A caller who wants the offsets multiplies them in beforehand.
  // Vertex 1 blends (1, 10) and (2, 0) half and half to (1.5, 5).
  D3DXMatrixTranslation(&bones[0], 0, 10, 0);
  D3DXMatrixScaling(&bones[1], 2, 2, 2);
  ID3DXMesh* mesh = c->MeshData.pMesh;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  std::vector<uint8_t> out(size_t{stride} * mesh->GetNumVertices());
  void* source = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &source), D3D_OK);
  // The source buffer stays locked during the call because skinning reads from it. The inverse
  // transposes serve normals, which the strip lacks, so null will do.
  ASSERT_EQ(skin->UpdateSkinnedMesh(bones, nullptr, source, out.data()), D3D_OK);
  mesh->UnlockVertexBuffer();
  struct expected_t {
    float x, y, u;
  } const expected[6] = {{0, 10, 0}, {1.5f, 5, 0.5f}, {4, 0, 1}, {0, 11, 0}, {1.5f, 6.5f, 0.5f}, {4, 2, 1}};
  for (int v = 0; v < 6; ++v) {
    // Position and texture coordinates, 20 bytes, so u is the fourth float.
    float p[5];
    std::memcpy(p, out.data() + size_t{stride} * v, 20);
    EXPECT_FLOAT_EQ(p[0], expected[v].x) << v;
    EXPECT_FLOAT_EQ(p[1], expected[v].y) << v;
    EXPECT_FLOAT_EQ(p[3], expected[v].u) << v;  // texture coordinates copied
  }
}

TEST_F(XFileLoader, AnimationDrivesTheNamedFrame) {
  ASSERT_EQ(load(kStrip), D3D_OK);
  ASSERT_NE(controller_, nullptr);
  ASSERT_EQ(controller_->GetNumAnimationSets(), 1u);
  ID3DXAnimationSet* set = nullptr;
  ASSERT_EQ(controller_->GetAnimationSet(0, &set), D3D_OK);
  EXPECT_STREQ(set->GetName(), "Walk");
  // The last key is at tick 4800, and the file sets 4800 ticks a second, so the period is one
  // second.
  EXPECT_DOUBLE_EQ(set->GetPeriod(), 1.0);
  set->Release();
  D3DXFRAME* bone = D3DXFrameFind(root_, "Bone1");
  // Halfway between the keys x = 1 and x = 3, so 2. The second step reaches 1.25 seconds, which
  // wraps to 0.25 and gives 1 + 0.25 × 2 = 1.5. The controller writes straight into the frame's
  // matrix, so no further call is needed to see it.
  ASSERT_EQ(controller_->AdvanceTime(0.5, nullptr), D3D_OK);
  EXPECT_FLOAT_EQ(bone->TransformationMatrix._41, 2.0f);
  EXPECT_FLOAT_EQ(bone->TransformationMatrix._11, 1.0f);       // unkeyed scale from the frame
  ASSERT_EQ(controller_->AdvanceTime(0.75, nullptr), D3D_OK);  // loops to 0.25
  EXPECT_FLOAT_EQ(bone->TransformationMatrix._41, 1.5f);
}

TEST(XFileReader, DamagedDocumentsNameTheirLine) {
  // The message need only be part of the error, so some cases leave out the line number. Lines
  // count from 1, with the header as the first.
  struct case_t {
    const char* name;
    std::string text;
    const char* message;
  } const cases[] = {
      {"bad token", "xof 0303txt 0032\nHeader {\n 1;\n 2; @ 3; }\n", "line 4: unexpected character"},
      {"count beyond the data", "xof 0303txt 0032\nMesh m {\n 4000000;\n 0;0;0;;\n}\n",
       "count beyond the data"},
      {"unknown template", "xof 0303txt 0032\n\nFrame f {\n  Mesh2 { 1; }\n}\n",
       "line 4: unknown template \"Mesh2\""},
      {"unterminated object", "xof 0303txt 0032\nFrame f {\n Frame g {\n }\n", "'}' missing"},
      {"integer where a string goes", "xof 0303txt 0032\nTextureFilename {\n 12;\n}\n",
       "line 3: string expected"},
      {"unknown reference", "xof 0303txt 0032\nFrame f {\n { nowhere }\n}\n",
       "line 3: reference to an unknown"},
      {"unknown member type",
       "xof 0303txt 0032\ntemplate T {\n <11111111-2222-3333-4444-555555555555>\n Foo x;\n}\n",
       "line 4: unknown template in a member"},
      {"bad header", "xof 0303abc 0032\n", "unknown .x format"},
      {"GUID with a misplaced dash",
       "xof 0303txt 0032\ntemplate T {\n <DC475F64-B9-2-4f21-95D2-9254B8D0157D>\n}\n", "line 3: bad GUID"},
      {"nested arrays of nothing",
       [] {
         // Template E is empty, so the nested arrays ask for 200 × 200 × 200 = 8,000,000 elements
         // that take no bytes from the data. Each count of 200 by itself looks plausible; it is
         // the product that must be refused, before the reader spends time and memory on it.
         std::string text =
             "xof 0303txt 0032\ntemplate E { <11111111-2222-3333-4444-555555555551> }\n"
             "template F { <11111111-2222-3333-4444-555555555552> E e; }\n"
             "template G { <11111111-2222-3333-4444-555555555553> array F f[200]; }\n"
             "template H { <11111111-2222-3333-4444-555555555554> array G g[200]; }\n"
             "template I { <11111111-2222-3333-4444-555555555555> array H h[200]; }\nI { }\n";
         // A # starts a comment, so this adds 400 bytes but no tokens. The data is then longer
         // than each single count of 200, and a check of one count against the remaining bytes
         // would let it pass.
         text.append(400, '#');
         return text;
       }(),
       "line 7: arrays larger than the data"},
  };
  for (const case_t& c : cases) {
    // A new copy for each case, since documents may add templates of their own. Two cases even
    // declare templates with the same GUID, which must not meet in one set.
    platform::d3dx9::xfile::template_set_t templates = platform::d3dx9::xfile::StandardTemplates();
    platform::d3dx9::xfile::document_t document;
    std::string error;
    EXPECT_FALSE(
        platform::d3dx9::xfile::ParseDocument(c.text.data(), c.text.size(), &templates, &document, &error))
        << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

TEST_F(XFileLoader, DamagedMeshesAreRefusedWithTheirLineAndLeaveNothing) {
  struct case_t {
    const char* name;
    std::string body;
    const char* message;
  } const cases[] = {
      {"vertex index", "Frame f {\nMesh m {\n 3; 0;0;0;, 1;0;0;, 0;1;0;;\n 1; 3;0,1,7;;\n}\n}\n",
       "(memory): line 3: vertex index out of range"},
      {"material index",
       "Frame f {\nMesh m {\n 3; 0;0;0;, 1;0;0;, 0;1;0;;\n 1; 3;0,1,2;;\n"
       " MeshMaterialList { 1; 1; 4;; }\n}\n}\n",
       "line 6: material index out of range"},
      {"skin vertex",
       "Frame f {\nMesh m {\n 3; 0;0;0;, 1;0;0;, 0;1;0;;\n 1; 3;0,1,2;;\n"
       " SkinWeights { \"f\"; 1; 9; 1; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n}\n}\n",
       "line 6: skin vertex index out of range"},
      {"normal faces",
       "Frame f {\nMesh m {\n 3; 0;0;0;, 1;0;0;, 0;1;0;;\n 1; 3;0,1,2;;\n"
       " MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; }\n}\n}\n",
       "line 6: normal faces do not match"},
  };
  for (const case_t& c : cases) {
    // A new capture for each case, so a message from an earlier one cannot satisfy the search.
    xfile_test::log_capture_t log;
    EXPECT_TRUE(FAILED(load("xof 0303txt 0032\n" + c.body))) << c.name;
    EXPECT_EQ(root_, nullptr) << c.name;
    // Checked right after the load, not left to TearDown: with root_ null the test has nothing to
    // destroy, so the loader itself must give back the frames it made.
    EXPECT_EQ(allocator_.live_frames, 0) << c.name;
    EXPECT_NE(log.text().find(c.message), std::string::npos) << c.name << ": " << log.text();
  }
}

// Bytes read from a file are loaded from memory; the name set around the load
// takes the place of "(memory)" in both readers' messages, inner scopes win
// and each scope puts back the name it found.
TEST_F(XFileLoader, MemoryLoadsNameTheSourceSetAroundThem) {
  const std::string damaged = "xof 0303txt 0032\nFrame f {\n Frame g {\n  @\n }\n}\n";
  // Sends the same document through the second reader, ID3DXFile. It fails without handing out an
  // enumeration object, so the file is all there is to release.
  auto enumerate = [&damaged] {
    ID3DXFile* file = nullptr;
    EXPECT_EQ(D3DXFileCreate(&file), D3D_OK);
    D3DXF_FILELOADMEMORY memory{damaged.data(), damaged.size()};
    ID3DXFileEnumObject* objects = nullptr;
    EXPECT_EQ(file->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, &objects), D3DXFERR_PARSEERROR);
    EXPECT_EQ(objects, nullptr);
    file->Release();
  };
  struct expected_t {
    const char* what;
    const char* name;  // in every message
  };
  auto check = [&](const expected_t& e) {
    SCOPED_TRACE(e.what);
    // One capture covers both readers, and each must log its own function name followed by the
    // same source name and line.
    xfile_test::log_capture_t log;
    EXPECT_EQ(load(damaged), D3DXFERR_PARSEERROR);
    enumerate();
    const std::string tail = std::string(": ") + e.name + ": line 4: unexpected character";
    EXPECT_NE(log.text().find("D3DXLoadMeshHierarchyFromX" + tail), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("ID3DXFile::CreateEnumObject" + tail), std::string::npos) << log.text();
  };
  check({"no scope", "(memory)"});
  {
    platform::d3dx9::scoped_source_name_t outer("models/outer.x");
    check({"outer", "models/outer.x"});
    {
      platform::d3dx9::scoped_source_name_t inner("models/inner.x");
      check({"inner", "models/inner.x"});
      // A null name leaves the current one in force, so code without a name to offer can still
      // open a scope. At the end of the block this scope goes first and then inner, which brings
      // the outer name back.
      platform::d3dx9::scoped_source_name_t none(nullptr);
      check({"null keeps the inner name", "models/inner.x"});
    }
    check({"outer again", "models/outer.x"});
  }
  check({"after every scope", "(memory)"});
}

TEST_F(XFileLoader, EmptyMeshesAreSkipped) {
  // A mesh with no vertices and no faces is not an error: the load succeeds, and the frame is kept
  // without a mesh container.
  ASSERT_EQ(load("xof 0303txt 0032\nFrame Helper { Mesh Nothing { 0;; 0;; } }\n"), D3D_OK);
  ASSERT_NE(root_, nullptr);
  EXPECT_STREQ(root_->Name, "Helper");
  EXPECT_EQ(root_->pMeshContainer, nullptr);
}

TEST(XFileObjects, EnumerationWithRegisteredTemplates) {
  const std::string text = R"(xof 0303txt 0032
Mesh Quad { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
  MeshMaterialName { 1; "skin"; }
}
)";
  ID3DXFile* file = nullptr;
  ASSERT_EQ(D3DXFileCreate(&file), D3D_OK);
  const char kTemplate[] =
      "xof 0303txt 0032\ntemplate MeshMaterialName {\n <DC475F64-B932-4f21-95D2-9254B8D0157D>\n DWORD "
      "nMaterials;\n"
      " array STRING names[nMaterials];\n}";
  // A new file object has to be given the standard mesh templates here, unlike the hierarchy
  // loader, which reads Mesh without such a step.
  ASSERT_EQ(file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES), D3D_OK);
  // Without the program's template the document does not parse.
  D3DXF_FILELOADMEMORY memory{text.data(), text.size()};
  ID3DXFileEnumObject* objects = nullptr;
  // The failed call leaves the file object usable, so the missing template can be registered and
  // the same memory tried again.
  EXPECT_EQ(file->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, &objects), D3DXFERR_PARSEERROR);
  // The size leaves out the literal's terminating zero, which is not part of the template text.
  ASSERT_EQ(file->RegisterTemplates(kTemplate, sizeof kTemplate - 1), D3D_OK);
  ASSERT_EQ(file->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, &objects), D3D_OK);
  file->Release();  // the enumeration keeps it alive
  size_t count = 0;
  // With a null array the call reports just the number of children.
  objects->GetChildren(&count);
  ASSERT_EQ(count, 1u);
  ID3DXFileData* mesh = nullptr;
  ASSERT_EQ(objects->GetChild(0, &mesh), D3D_OK);
  GUID type;
  mesh->GetType(&type);
  EXPECT_TRUE(type == TID_D3DRMMesh);
  mesh->GetChildren(&count);
  ASSERT_EQ(count, 1u);
  ID3DXFileData* names = nullptr;
  ASSERT_EQ(mesh->GetChild(0, &names), D3D_OK);
  size_t size = 0;
  const void* data = nullptr;
  ASSERT_EQ(names->Lock(&size, &data), D3D_OK);
  // A DWORD count of 1 and the string skin with its terminator: 4 + 5 = 9 bytes.
  ASSERT_EQ(size, 9u);
  // Hex escapes take in as many hex digits as follow. Here the s ends the escape, but a name
  // beginning with a letter from a to f would be swallowed by it.
  EXPECT_EQ(std::memcmp(data, "\x01\x00\x00\x00skin\x00", 9), 0);
  // The data pointer is valid only until the unlock, so the comparison comes first. Each GetChild
  // result holds a reference of its own and is released separately.
  names->Unlock();
  names->Release();
  mesh->Release();
  objects->Release();
}

}  // namespace
