/**
 * The window's pixels per pixel of this page, roughly: WebKitGTK zooms the page by the desktop's
 * text scale (GNOME's Large Text: 1.25), and the window is that much wider than the page's CSS
 * pixels. Off for a moment while the window is being resized.
 */
export function pageZoom(): number {
  const ratio = window.outerWidth / window.innerWidth;
  return Number.isFinite(ratio) && ratio > 0 ? ratio : 1;
}
