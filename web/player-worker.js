// The player's worker: the show's reader (the WebAssembly module) reads the
// dropped file in slices through WORKERFS, and each frame is composed here
// off the page's thread: the entry's bytes and what the native decoder reads
// of its header (size, EXIF orientation, date taken), the browser's decoder
// scaled to the placement the module computes, the backdrop, the caption.
// The page only shows the frames and fades between them.
'use strict';

let module = null;
let mounted = false;
const ready = SsaverPlayerModule().then((m) => { module = m; });

// The backdrop under a blurred placement: the fitted picture's part that
// covers the box made small, blurred and darkened by the module (the native
// show's steps, at the size it gives) and enlarged again. The canvas does
// the scaling the native show's resampler does.
function drawBackdrop(ctx, picture, p, width, height) {
  const tiny = new OffscreenCanvas(p.tw, p.th);
  const t = tiny.getContext('2d', { willReadFrequently: true });
  t.imageSmoothingQuality = 'medium';
  t.drawImage(picture, p.bx, p.by, p.bw, p.bh, 0, 0, p.tw, p.th);
  const image = t.getImageData(0, 0, p.tw, p.th);
  image.data.set(module.blurBackdrop(image.data, p.tw, p.th));
  t.putImageData(image, 0, 0);
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'low';
  ctx.drawImage(tiny, 0, 0, width, height);
}

// The caption at the bottom left, as the native show lays it out: bold sans
// of a 40th of the screen's height (never below 12 pixels) with that margin
// under and left of its line; light letters over a dark outline and shadow.
function drawCaption(ctx, text, height) {
  if (!text) return;
  const size = Math.max(12, Math.floor(height / 40));
  ctx.font = `bold ${size}px "DejaVu Sans", sans-serif`;
  ctx.textBaseline = 'alphabetic';
  const metrics = ctx.measureText(text);
  // The native line's height, and its letters one pixel in from its corner.
  const line = size + Math.floor(size / 3) + 3;
  const x = size + 1, y = height - size - line + 1 + Math.ceil(metrics.fontBoundingBoxAscent);
  const passes = [[-1, 0, 0, 200], [1, 0, 0, 200], [0, -1, 0, 200], [0, 1, 0, 200],
    [2, 2, 0, 160], [0, 0, 240, 256]];
  for (const [dx, dy, colour, strength] of passes) {
    ctx.globalAlpha = strength / 256;
    ctx.fillStyle = `rgb(${colour},${colour},${colour})`;
    ctx.fillText(text, x + dx, y + dy);
  }
  ctx.globalAlpha = 1;
}

// Decodes the picture and places it as the module says: the picture, turned
// by its EXIF orientation where the placement turns it, and its placement p.
// The browser is given the picture without its EXIF, so it decodes it as
// stored. Fitted, filled and blurred pictures are decoded at the DCT scale
// the native show decodes them at (ImageDecoder decodes at the largest scale
// whose area is not above the size asked), then cropped and resized; where
// the browser has no ImageDecoder, whole.
async function decode(facts, job) {
  const { width, height, placement } = job;
  const place = (w, h) => module.place(placement, facts.width, facts.height, facts.orientation,
    width, height, w, h);
  let decoder = null, frame = null, source, p;
  try {
    if (placement !== 'natural' && typeof ImageDecoder === 'function') {
      const size = module.decodeSize(placement, facts.width, facts.height, facts.orientation,
        width, height);
      decoder = new ImageDecoder({ data: facts.bytes, type: 'image/jpeg',
        desiredWidth: size.width, desiredHeight: size.height });
      frame = (await decoder.decode()).image;
      source = frame;
      p = place(frame.displayWidth, frame.displayHeight);
    } else {
      source = new Blob([facts.bytes], { type: 'image/jpeg' });
      p = place(facts.width, facts.height);
    }
    const options = p.rw === p.sw && p.rh === p.sh ? {}
      : { resizeWidth: p.rw, resizeHeight: p.rh, resizeQuality: 'high' };
    const picture = await createImageBitmap(source, p.sx, p.sy, p.sw, p.sh, options);
    if (!p.turn) return { p, picture };
    const turned = new OffscreenCanvas(p.dw, p.dh);
    const t = turned.getContext('2d');
    t.setTransform(...p.turn);
    t.drawImage(picture, 0, 0);
    picture.close();
    return { p, picture: turned.transferToImageBitmap() };
  } finally {
    if (frame) frame.close();
    if (decoder) decoder.close();
  }
}

async function compose(job) {
  const began = performance.now();
  const facts = module.readPicture(job.index);
  const read = performance.now();
  if (facts.error !== undefined) return facts;
  const { width, height } = job;
  let p, picture;
  try {
    ({ p, picture } = await decode(facts, job));
  } catch (e) {
    // The browser's decoder gives no reason: the native decoder's is told.
    const failure = module.pictureFailure(job.placement, width, height);
    module.release();
    return { error: failure.error !== undefined ? failure.error
      : `${module.reportName(job.index)}: The picture cannot be decoded.` };
  }
  module.release();
  const decoded = performance.now();
  const canvas = new OffscreenCanvas(width, height);
  const ctx = canvas.getContext('2d', { alpha: false });
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, width, height);
  if (job.placement === 'blur') drawBackdrop(ctx, picture, p, width, height);
  ctx.drawImage(picture, p.dx, p.dy);
  picture.close();
  drawCaption(ctx, facts.caption, height);
  const composed = performance.now();
  return { frame: canvas.transferToImageBitmap(), readMs: read - began, decodeMs: decoded - read,
    composeMs: composed - read };
}

async function handle(job) {
  let reply;
  try {
    if (job.type === 'open') {
      if (mounted) {
        module.close();
        module.FS.unmount('/show');
        mounted = false;
      }
      try { module.FS.mkdir('/show'); } catch (e) { /* made before */ }
      module.FS.mount(module.WORKERFS, { blobs: [{ name: 'file', data: job.file }] }, '/show');
      mounted = true;
      reply = module.open('/show/file');
    } else if (job.type === 'password') {
      reply = { ok: module.tryPassword(job.text) };
    } else if (job.type === 'deck') {
      module.newDeck(job.count, job.shuffle, job.seed);
      reply = {};
    } else if (job.type === 'entry') {
      reply = { index: module.deckEntry(job.position) };
    } else if (job.type === 'nextRound') {
      module.deckNextRound();
      reply = {};
    } else if (job.type === 'compose') {
      reply = await compose(job);
    }
  } catch (e) {
    reply = { error: String(e && e.message ? e.message : e) };
  }
  reply.id = job.id;
  postMessage(reply, reply.frame ? [reply.frame] : []);
}

// One job at a time, in the order they came: a frame's picture is held by
// the module from its reading until its decode is done.
let queue = ready;
onmessage = (event) => {
  queue = queue.then(() => handle(event.data));
};
