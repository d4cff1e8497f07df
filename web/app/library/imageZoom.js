// Zoom for the image viewer: initImageZoom(image) returns a handle whose zoomIn, zoomOut and
// resetZoom change the image's scale in steps, and whose destroy takes the zoom off the image.
// A zoomed image can be dragged to see its other parts.
export const ImageZoomSteps = Object.freeze({ factor: 1.25, min: 1, max: 8 });

class ImageZoomHandle {
  constructor(image) {
    this.image = image;
    this.scale = 1;
    this.x = 0;
    this.y = 0;
    this.drag = null;
    this.listeners = {
      pointerdown: (event) => this.startDrag(event),
      pointermove: (event) => this.moveDrag(event),
      pointerup: () => this.endDrag(),
      pointercancel: () => this.endDrag(),
    };
    for (const [type, listener] of Object.entries(this.listeners)) image.addEventListener(type, listener);
    image.style.transformOrigin = 'center center';
    image.draggable = false;
  }

  zoomIn() {
    this.zoomTo(this.scale * ImageZoomSteps.factor);
  }

  zoomOut() {
    this.zoomTo(this.scale / ImageZoomSteps.factor);
  }

  resetZoom() {
    this.x = 0;
    this.y = 0;
    this.zoomTo(1);
  }

  zoomTo(scale) {
    this.scale = Math.min(Math.max(scale, ImageZoomSteps.min), ImageZoomSteps.max);
    if (this.scale === ImageZoomSteps.min) {
      this.x = 0;
      this.y = 0;
    }
    this.apply();
  }

  apply() {
    this.image.style.transform = `translate(${this.x}px, ${this.y}px) scale(${this.scale})`;
    this.image.style.cursor = this.scale > 1 ? 'grab' : '';
  }

  startDrag(event) {
    if (this.scale <= 1 || event.button !== 0) return;
    this.drag = { x: event.clientX - this.x, y: event.clientY - this.y };
    event.preventDefault();
  }

  moveDrag(event) {
    if (!this.drag) return;
    this.x = event.clientX - this.drag.x;
    this.y = event.clientY - this.drag.y;
    this.apply();
  }

  endDrag() {
    this.drag = null;
  }

  destroy() {
    for (const [type, listener] of Object.entries(this.listeners)) this.image.removeEventListener(type, listener);
    this.image.style.transform = '';
    this.image.style.transformOrigin = '';
    this.image.style.cursor = '';
    this.drag = null;
  }

  // For tests and diagnostics.
  get state() {
    return { scale: this.scale, x: this.x, y: this.y };
  }
}

export function initImageZoom(image) {
  if (typeof image?.addEventListener !== 'function' || !image.style) {
    throw new TypeError('initImageZoom expects the image element');
  }
  return new ImageZoomHandle(image);
}
