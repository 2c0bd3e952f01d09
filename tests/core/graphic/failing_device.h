// A device that passes every call to another one, except that reading one
// chosen render state fails: the keepers' "captured only when read" rule.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace graphic_test {

// Holds no device state of its own: what is set through the wrapper lands in the inner device and
// can be read there directly. That lets a test hand the wrapper to the code under test and inspect
// the result on the inner device. Arguments, output pointers and results pass through unchanged,
// so errors of the inner device reach the caller as they are. Reference counting is the other
// thing that is not forwarded.
class failing_device_t : public IDirect3DDevice9 {
 public:
  // Borrows the inner device without adding a reference, so the inner device has to outlive the
  // wrapper. The failing state is fixed here; a test that needs another one builds another
  // wrapper.
  failing_device_t(IDirect3DDevice9* inner, D3DRENDERSTATETYPE failing_state)
      : inner_(inner), failing_state_(failing_state) {}
  // Leaves the inner device alone: nothing was acquired in the constructor, so there is nothing to
  // release.
  ~failing_device_t() override = default;

  // Counts nothing and does not touch the inner device's count. The wrapper's lifetime is
  // therefore that of the C++ object, which may be a local variable.
  ULONG AddRef() override { return 1; }
  // Returns 1 and never deletes the object, so a caller that balances its references cannot
  // destroy a wrapper living on the stack. A result of 0 will never be seen here.
  ULONG Release() override { return 1; }
  HRESULT TestCooperativeLevel() override { return inner_->TestCooperativeLevel(); }
  UINT GetAvailableTextureMem() override { return inner_->GetAvailableTextureMem(); }
  HRESULT EvictManagedResources() override { return inner_->EvictManagedResources(); }
  // Yields whatever the inner device reports as its parent. By the COM convention the returned
  // interface carries a reference that the caller must release.
  HRESULT GetDirect3D(IDirect3D9** direct3d) override { return inner_->GetDirect3D(direct3d); }
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override { return inner_->GetDeviceCaps(caps); }
  HRESULT GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) override {
    return inner_->GetDisplayMode(swap_chain, mode);
  }
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override {
    return inner_->GetCreationParameters(parameters);
  }
  HRESULT SetCursorProperties(UINT hot_spot_x, UINT hot_spot_y, IDirect3DSurface9* image) override {
    return inner_->SetCursorProperties(hot_spot_x, hot_spot_y, image);
  }
  // Returning the inner call is legal although both functions return void.
  void SetCursorPosition(int x, int y, DWORD flags) override {
    return inner_->SetCursorPosition(x, y, flags);
  }
  BOOL ShowCursor(BOOL show) override { return inner_->ShowCursor(show); }
  // Hands on the caller's own structure rather than a copy, so values the inner device writes into
  // it are visible to the caller. The wrapper caches nothing that would need rebuilding after a
  // reset.
  HRESULT Reset(D3DPRESENT_PARAMETERS* presentation) override { return inner_->Reset(presentation); }
  // Null rectangles, window and region are passed on as null, which keeps their Direct3D meaning
  // of using the defaults.
  HRESULT Present(const RECT* source, const RECT* destination, HWND override_window,
                  const RGNDATA* dirty_region) override {
    return inner_->Present(source, destination, override_window, dirty_region);
  }
  // The surface comes with a reference for the caller; the wrapper keeps none, so forgetting to
  // release it leaks on the inner device.
  HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** surface) override {
    return inner_->GetBackBuffer(swap_chain, index, type, surface);
  }
  HRESULT SetDialogBoxMode(BOOL enable) override { return inner_->SetDialogBoxMode(enable); }
  // Resources are created by the inner device and handed straight to the caller, who owns the
  // reference. They are not wrapped, so they can be passed back to either device object.
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, HANDLE* shared) override {
    return inner_->CreateTexture(width, height, levels, usage, format, pool, texture, shared);
  }
  HRESULT CreateCubeTexture(UINT edge_length, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DCubeTexture9** texture, HANDLE* shared) override {
    return inner_->CreateCubeTexture(edge_length, levels, usage, format, pool, texture, shared);
  }
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** buffer, HANDLE* shared) override {
    return inner_->CreateVertexBuffer(length, usage, fvf, pool, buffer, shared);
  }
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, HANDLE* shared) override {
    return inner_->CreateIndexBuffer(length, usage, format, pool, buffer, shared);
  }
  // The flag after the quality level is lockable here, but discard in the depth-stencil call
  // below. Both are BOOL, so the compiler would not notice if the two were mixed up.
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                             DWORD quality, BOOL lockable, IDirect3DSurface9** surface,
                             HANDLE* shared) override {
    return inner_->CreateRenderTarget(width, height, format, multisample, quality, lockable, surface, shared);
  }
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                    D3DMULTISAMPLE_TYPE multisample, DWORD quality, BOOL discard,
                                    IDirect3DSurface9** surface, HANDLE* shared) override {
    return inner_->CreateDepthStencilSurface(width, height, format, multisample, quality, discard, surface,
                                             shared);
  }
  // Takes a pool but no usage, unlike the texture calls above; the argument order follows the
  // interface, not a common pattern.
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** surface, HANDLE* shared) override {
    return inner_->CreateOffscreenPlainSurface(width, height, format, pool, surface, shared);
  }
  HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* destination,
                        const POINT* destination_point) override {
    return inner_->UpdateSurface(source, source_rect, destination, destination_point);
  }
  HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) override {
    return inner_->UpdateTexture(source, destination);
  }
  HRESULT GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* destination) override {
    return inner_->GetRenderTargetData(render_target, destination);
  }
  HRESULT StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* destination,
                      const RECT* destination_rect, D3DTEXTUREFILTERTYPE filter) override {
    return inner_->StretchRect(source, source_rect, destination, destination_rect, filter);
  }
  HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override {
    return inner_->ColorFill(surface, rect, color);
  }
  // Side effects stay in the inner device too. Direct3D 9 resets the viewport when render target 0
  // changes, and GetViewport below shows that because it asks the same device.
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override {
    return inner_->SetRenderTarget(index, surface);
  }
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override {
    return inner_->GetRenderTarget(index, surface);
  }
  // A null surface is passed on and unbinds the depth buffer, as in Direct3D itself.
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override {
    return inner_->SetDepthStencilSurface(surface);
  }
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override {
    return inner_->GetDepthStencilSurface(surface);
  }
  HRESULT BeginScene() override { return inner_->BeginScene(); }
  HRESULT EndScene() override { return inner_->EndScene(); }
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override {
    return inner_->Clear(count, rects, flags, color, z, stencil);
  }
  // Goes straight to the device and does not know of any copy of the matrix that the caller keeps;
  // keeping such a copy in step is the caller's job.
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    return inner_->SetTransform(state, matrix);
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
    return inner_->GetTransform(state, matrix);
  }
  // Changes the stored transform without a SetTransform call, so a later GetTransform returns the
  // product.
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    return inner_->MultiplyTransform(state, matrix);
  }
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override { return inner_->SetViewport(viewport); }
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override { return inner_->GetViewport(viewport); }
  HRESULT SetMaterial(const D3DMATERIAL9* material) override { return inner_->SetMaterial(material); }
  HRESULT GetMaterial(D3DMATERIAL9* material) override { return inner_->GetMaterial(material); }
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override { return inner_->SetLight(index, light); }
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) override { return inner_->GetLight(index, light); }
  HRESULT LightEnable(DWORD index, BOOL enable) override { return inner_->LightEnable(index, enable); }
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override { return inner_->GetLightEnable(index, enable); }
  HRESULT SetClipPlane(DWORD index, const float* plane) override {
    return inner_->SetClipPlane(index, plane);
  }
  HRESULT GetClipPlane(DWORD index, float* plane) override { return inner_->GetClipPlane(index, plane); }
  // Writing is not blocked for the failing state. A wrong write by code that could not read the
  // old value therefore really changes the inner device, where a test can see it.
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    return inner_->SetRenderState(state, value);
  }
  // Built with D3DRS_ZFUNC, the wrapper refuses to read that state while a read of D3DRS_SRCBLEND
  // still reaches the inner device.
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
    // Returns before value is touched, so the caller's variable keeps what it held. Code that
    // ignores the result would go on with that stale value, which is why a keeper has to check it
    // before it sets or restores anything.
    if (state == failing_state_) return D3DERR_INVALIDCALL;
    return inner_->GetRenderState(state, value);
  }
  // A bound texture is returned with an added reference, so callers that only want to compare the
  // pointer still have to release it.
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override {
    return inner_->GetTexture(stage, texture);
  }
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override {
    return inner_->SetTexture(stage, texture);
  }
  // Reads of stage and sampler states do not fail here. The chosen state is compared in
  // GetRenderState alone, so a stage or sampler type with the same number is unaffected.
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
    return inner_->GetTextureStageState(stage, type, value);
  }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    return inner_->SetTextureStageState(stage, type, value);
  }
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override {
    return inner_->GetSamplerState(sampler, type, value);
  }
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
    return inner_->SetSamplerState(sampler, type, value);
  }
  HRESULT ValidateDevice(DWORD* passes) override { return inner_->ValidateDevice(passes); }
  HRESULT SetScissorRect(const RECT* rect) override { return inner_->SetScissorRect(rect); }
  HRESULT GetScissorRect(RECT* rect) override { return inner_->GetScissorRect(rect); }
  HRESULT SetSoftwareVertexProcessing(BOOL software) override {
    return inner_->SetSoftwareVertexProcessing(software);
  }
  BOOL GetSoftwareVertexProcessing() override { return inner_->GetSoftwareVertexProcessing(); }
  // Draws with whatever state the inner device holds at that moment, including states set behind
  // the wrapper's back.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) override {
    return inner_->DrawPrimitive(type, start_vertex, primitive_count);
  }
  // The base vertex is signed, while the four values after it are all UINT and would swap silently
  // if their order changed.
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index, UINT vertex_count,
                               UINT start_index, UINT primitive_count) override {
    return inner_->DrawIndexedPrimitive(type, base_vertex, min_index, vertex_count, start_index,
                                        primitive_count);
  }
  // The vertices are not copied by the wrapper; the caller's memory has to stay valid for the
  // length of the call. Direct3D 9 unbinds stream 0 after such a draw, which GetStreamSource then
  // reports.
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices,
                          UINT stride) override {
    return inner_->DrawPrimitiveUP(type, primitive_count, vertices, stride);
  }
  // The primitive count follows the vertex count directly, whereas DrawIndexedPrimitive has the
  // start index between them. Indices and their format come before the vertices and the stride.
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT vertex_count,
                                 UINT primitive_count, const void* indices, D3DFORMAT index_format,
                                 const void* vertices, UINT stride) override {
    return inner_->DrawIndexedPrimitiveUP(type, min_index, vertex_count, primitive_count, indices,
                                          index_format, vertices, stride);
  }
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration) override {
    return inner_->CreateVertexDeclaration(elements, declaration);
  }
  // In Direct3D 9 the vertex declaration and the FVF code replace each other. Both setters go to
  // the same device, so that interplay is preserved.
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override {
    return inner_->SetVertexDeclaration(declaration);
  }
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override {
    return inner_->GetVertexDeclaration(declaration);
  }
  HRESULT SetFVF(DWORD fvf) override { return inner_->SetFVF(fvf); }
  HRESULT GetFVF(DWORD* fvf) override { return inner_->GetFVF(fvf); }
  // Offset comes before stride; both are UINT, so a swap would compile.
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override {
    return inner_->SetStreamSource(stream, buffer, offset, stride);
  }
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override {
    return inner_->GetStreamSource(stream, buffer, offset, stride);
  }
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override { return inner_->SetIndices(buffer); }
  HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) override { return inner_->GetIndices(buffer); }
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override { return inner_->SetVertexShader(shader); }
  HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override {
    return inner_->GetVertexShader(shader);
  }
  // The count is in registers of four values: a count of 2 reads 8 floats from data.
  HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT vector4_count) override {
    return inner_->SetVertexShaderConstantF(start, data, vector4_count);
  }
  HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT vector4_count) override {
    return inner_->GetVertexShaderConstantF(start, data, vector4_count);
  }
  HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT vector4_count) override {
    return inner_->SetVertexShaderConstantI(start, data, vector4_count);
  }
  HRESULT GetVertexShaderConstantI(UINT start, int* data, UINT vector4_count) override {
    return inner_->GetVertexShaderConstantI(start, data, vector4_count);
  }
  // Here the count is in single BOOLs, not in groups of four: 4 covers 4 values, while 4 in the
  // float version covers 16.
  HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override {
    return inner_->SetVertexShaderConstantB(start, data, count);
  }
  HRESULT GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) override {
    return inner_->GetVertexShaderConstantB(start, data, count);
  }
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override { return inner_->SetPixelShader(shader); }
  HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override { return inner_->GetPixelShader(shader); }
  // Pixel shader constants are separate from the vertex shader's, although the signatures are
  // identical; forwarding to the wrong one would compile.
  HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT vector4_count) override {
    return inner_->SetPixelShaderConstantF(start, data, vector4_count);
  }
  HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT vector4_count) override {
    return inner_->GetPixelShaderConstantF(start, data, vector4_count);
  }
  HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT vector4_count) override {
    return inner_->SetPixelShaderConstantI(start, data, vector4_count);
  }
  HRESULT GetPixelShaderConstantI(UINT start, int* data, UINT vector4_count) override {
    return inner_->GetPixelShaderConstantI(start, data, vector4_count);
  }
  HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override {
    return inner_->SetPixelShaderConstantB(start, data, count);
  }
  HRESULT GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) override {
    return inner_->GetPixelShaderConstantB(start, data, count);
  }

 private:
  // Not owned and not checked for null; forwarding calls dereference it directly.
  IDirect3DDevice9* inner_;
  // Read in GetRenderState and nowhere else.
  D3DRENDERSTATETYPE failing_state_;
};

}  // namespace graphic_test
